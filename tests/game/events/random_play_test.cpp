// Seeded random play on an event board's renovation: whatever the order of
// presses, the stored choices are what is shown, nothing is paid twice and no
// balance goes below zero.
#include <random>

#include "events_test_support.h"
#include "game/ui/screen_util.h"
#include "game/locations/renovation.h"
#include "game/locations/renovation_view.h"

namespace mc::testing {
namespace {

class RandomRenovation : public EventsTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  bool IsShownWindow(const std::string& path) { return ShownAt(path); }
};

TEST_P(RandomRenovation, ChoicesStayConsistent) {
  Log::SetEcho(false);
  {
    const unsigned seed = GetParam();
    Serve(Utc(2027, 1, 8, 1), SampleConfig());
    Backend::SetInt("TutorialRenovationPlay", 1);
    Build("fair");
    f->SetMode(GameField::kLocationMode);
    Frames(2);
    auto* view = Find<RenovationView>("GameField/Renovation");
    ASSERT_TRUE(view);
    view->Enter();
    auto* loc = view->Active();
    ASSERT_TRUE(loc);
    Frames(60);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    long long paidStars = 0, paidGems = 0, gotStars = 0, gotGems = 0;
    std::string last;
    for (int step = 0; step < 400; ++step) {
      const int stars = Backend::GetInt("FairCoins", 0), gems = Backend::GetInt("Gems", 0);
      switch (pick(6)) {
        case 0: {
          const int add = pick(40);
          Backend::SetInt("FairCoins", stars + add);
          gotStars += add;
          break;
        }
        case 1: {
          const int add = pick(15);
          Backend::SetInt("Gems", gems + add);
          gotGems += add;
          break;
        }
        case 2:
          Later(pick(3) * 1800.0);
          break;
        default: {
          // A press on a shown button of a paintbrush or its frame.
          auto& pb = loc->pbList[static_cast<std::size_t>(pick(static_cast<int>(loc->pbList.size())))];
          std::vector<Button*> shown;
          for (Button* b : {pb->paint.get(), pb->yes.get(), pb->accept.get(), pb->cancel.get(), pb->initialUpgrade.get()})
            if (b && b->gameObject()->activeInHierarchy()) shown.push_back(b);
          for (auto& b : pb->button)
            if (b && b->gameObject()->activeInHierarchy()) shown.push_back(b.get());
          if (!shown.empty()) {
            Button* b = shown[static_cast<std::size_t>(pick(static_cast<int>(shown.size())))];
            last = pb->gameObject()->name + "/" + b->gameObject()->name;
            b->Click();
          }
          if (pick(4) == 0) engine_.input().PressKey(Key::Escape);
        }
      }
      Frames(1 + pick(20));
      // The back key leaves the renovation view now and then; come back.
      if (!IsShown(f->renovationBack.get()) && pick(2) == 0) view->Enter();
      if (IsShownWindow("GameField/Coins")) Find<Button>("GameField/Coins/frame/close")->Click();
      if (MessageBox::Shown()) Find<Button>("GameField/MessageBox/frame/okCenter")->Click();
      const int nowStars = Backend::GetInt("FairCoins", 0), nowGems = Backend::GetInt("Gems", 0);
      ASSERT_GE(nowStars, 0) << seed << " " << step;
      ASSERT_GE(nowGems, 0) << seed << " " << step;
      paidStars = gotStars - nowStars;
      paidGems = gotGems + 50 - nowGems;
      for (auto& u : loc->upgrades) {
        const std::string stored = Backend::GetString(u->Key(), "");
        if (!stored.empty()) {
          int current = -1;
          std::vector<bool> unlock;
          renovation::LocationUpgrade::Parse(stored, u->upgrades.size(), current, unlock);
          ASSERT_EQ(current, u->currentId) << u->Key();
          ASSERT_EQ(unlock, u->unlock) << u->Key();
        }
        // Outside a preview only the chosen variant shows.
        if (!loc->IsShowingFrame()) {
          for (std::size_t i = 0; i < u->upgrades.size(); ++i)
            ASSERT_EQ(u->upgrades[i]->activeSelf(), static_cast<int>(i) == u->currentId)
                << u->Key() << " " << i << " step " << step << " after " << last;
          ASSERT_EQ(u->deactivate->activeSelf(), u->currentId == -1) << u->Key();
        }
      }
    }
    // Every purchase was paid exactly once: what left the balances is the
    // sum of the prices of the variants bought.
    long long starsSpent = 0, gemsSpent = 0;
    for (auto& pb : loc->pbList) {
      auto* u = pb->upgrade.get();
      if (u->unlock.size() > 0 && u->unlock[0]) starsSpent += pb->prices[0];
      if (u->unlock.size() > 1 && u->unlock[1]) gemsSpent += pb->prices[1];
    }
    EXPECT_GT(starsSpent, 0) << seed;  // the play bought something
    EXPECT_EQ(paidStars, starsSpent) << seed;
    EXPECT_EQ(paidGems, gemsSpent) << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomRenovation, ::testing::Values(1u, 7u, 42u));

}  // namespace
}  // namespace mc::testing
