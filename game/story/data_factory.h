// DataFactory: the one object chapter texts build their records with. The
// runner hands it to CreateChapter, CreateInvestigation and
// CreateInteractiveEnvironment; each operation makes one record from its
// arguments, in the order listed in content/README.md. Scripts may call an
// operation as df:Op(...) or df.Op(...). The factory keeps no state.
#pragma once
#include <vector>

#include "engine/script/script.h"
#include "game/story/chapter_data.h"

namespace mc {

class DataFactory {
 public:
  // Registers the operations in `state`; the object lives as long as it.
  explicit DataFactory(script::State& state);

  const script::State::Object& object() const { return object_; }

  // The names of every operation, in the order of the contract.
  static const std::vector<const char*>& OperationNames();

  // An interactive object's actions: the inner arrays one after the other.
  static std::vector<InteractiveActionData*> Flatten(const std::vector<std::vector<InteractiveActionData*>>& a);

 private:
  script::State::Object object_;
};

}  // namespace mc
