// What a merge shows: the new item's pop, the burst of sparkles at its cell
// and the merge sound; none of it draws from the game's generator or holds
// the board up.
#include "engine/core/random.h"
#include "board_screen_support.h"

namespace mc {
namespace {

class MergeShowTest : public testing::BoardScreenTest {
 protected:
  void SetUp() override { Build(true); }
  void Pointer(Vec3 p, bool held) { engine_.input().SetPointer(p, held); }
  Vec3 CellPos(int i) { return f->Cell(i)->gameObject()->position(); }
  void DragCells(int from, int to) {
    const Vec3 a = CellPos(from), b = CellPos(to);
    Pointer(a, true);
    Step();
    for (int i = 1; i <= 10; ++i) {
      Pointer(a + (b - a) * (i / 10.0f), true);
      Step();
    }
    Pointer(b, false);
    Step();
  }
  int SparklesOn() {
    int n = 0;
    if (MergeBurst* b = f->mergeBurst())
      for (auto& s : b->sparkles()) n += s && s->enabled && s->color.a > 0;
    return n;
  }
};

TEST_F(MergeShowTest, TheNewItemPopsPastItsSizeWhileSparklesFlyOutAndBothEnd) {
  Put("optic_1", 10);
  Put("optic_1", 12);
  Frames(30);
  EXPECT_EQ(f->mergeBurst(), nullptr);  // made with the first merge
  const std::size_t sounds = audio().played.size();
  DragCells(12, 10);
  Tile* made = f->TileAt(10);
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->gameObject()->name, "optic_2");
  ASSERT_GT(audio().played.size(), sounds);
  EXPECT_EQ(audio().played.back().clip, "merge");
  MergeBurst* burst = f->mergeBurst();
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(static_cast<int>(burst->sparkles().size()), MergeBurst::kSparkles);
  EXPECT_TRUE(burst->playing());
  const Vec3 at = made->gameObject()->position();
  float biggest = 0, farthest = 0;
  const auto hierarchy = GameObject::treeVersion();
  for (int i = 0; i < 12; ++i) {  // a fifth of a second
    Step();
    biggest = std::max(biggest, made->gameObject()->localScale.x);
    for (auto& s : burst->sparkles()) farthest = std::max(farthest, Vec3::Distance(s->gameObject()->position(), at));
  }
  EXPECT_GT(biggest, 1.15f);  // the pop's overshoot
  EXPECT_GT(farthest, 40);    // the sparkles left the cell
  EXPECT_EQ(SparklesOn(), MergeBurst::kSparkles);
  Frames(30);
  EXPECT_FALSE(burst->playing());
  EXPECT_EQ(SparklesOn(), 0);
  EXPECT_FLOAT_EQ(made->popTime, 0);
  EXPECT_NEAR(made->gameObject()->localScale.x, 1, 0.11);  // at its size (the selection's jelly aside)
  // Playing made, showed, hid or removed nothing: the tree kept its shape.
  EXPECT_EQ(GameObject::treeVersion(), hierarchy);
  // The item is the board's from the merge on: it merges again at once.
  Put("optic_2", 12);
  DragCells(12, 10);
  ASSERT_NE(f->TileAt(10), nullptr);
  EXPECT_EQ(f->TileAt(10)->gameObject()->name, "optic_3");
  EXPECT_TRUE(burst->playing());
  EXPECT_EQ(f->mergeBurst(), burst);  // the same sparkles, played again
}

TEST_F(MergeShowTest, PopAndBurstDrawNothingFromTheGamesGenerator) {
  Random::Seed(7);
  const auto before = Random::StateDigest();
  LookRandom look(1);
  float sum = 0;
  for (int i = 0; i < 100; ++i) sum += look.Range(0, 1);
  EXPECT_EQ(Random::StateDigest(), before);
  EXPECT_GT(sum, 30);
  EXPECT_LT(sum, 70);
  // Two looks from the same game state see the same numbers.
  LookRandom a(5), b(5);
  EXPECT_EQ(a.Range(0, 1), b.Range(0, 1));
  // The pop's curve: from nothing past the size and back to it.
  EXPECT_FLOAT_EQ(Tile::PopScale(Tile::kPopSeconds), 0);
  EXPECT_FLOAT_EQ(Tile::PopScale(Tile::kPopSeconds / 2), 1.25f);
  EXPECT_FLOAT_EQ(Tile::PopScale(0), 1);
}

}  // namespace
}  // namespace mc
