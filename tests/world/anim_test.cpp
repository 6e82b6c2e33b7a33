// The headless state machine and skeletal clips: states and clips end when
// their length has passed; parameters, triggers and transitions; pictures.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "tests/world/world_test_support.h"

namespace mc::test {
namespace {

// Checks the animator's state machine and the skeletal clips by moving time forward in known
// amounts and reading back state names, times and picture names. Most tests call Advance directly;
// a few let the world's frames drive the component through Run or Step. Detective and Anna build
// new data on each call, so a test may alter its copy without touching another. In Detective's
// data Idle and Walk loop, Talk plays once and hands over to Idle, and Fall plays once and stays.
std::shared_ptr<AnimatorController> Detective() {
  auto c = std::make_shared<AnimatorController>();
  // After the type come the float, int and bool defaults in that order: Speed starts at 1.5, Mood
  // at 2 and Sit at true.
  c->parameters = {{"Walk", AnimatorControllerParameterType::Bool, 0, 0, false},
                   {"Talk", AnimatorControllerParameterType::Trigger},
                   {"Mood", AnimatorControllerParameterType::Int, 0, 2, false},
                   {"Speed", AnimatorControllerParameterType::Float, 1.5f, 0, false},
                   {"Sit", AnimatorControllerParameterType::Bool, 0, 0, true}};
  // The third field says whether the state loops and the fourth names the state that follows it.
  // The two lists are the front and the back pictures; only Idle has a back one.
  c->states = {{"Idle", 1.0f, true, "", 1, {"idle0", "idle1"}, {"idleB"}},
               {"Walk", 0.8f, true, "", 1, {"w0", "w1", "w2", "w3"}, {}},
               {"Talk", 1.5f, false, "Idle", 1, {"t0"}, {}},
               {"Fall", 0.5f, false, "", 1, {"f0", "f1"}, {}}};
  // An empty source lets a transition start without naming the state it leaves. The last field is
  // the exit-time flag: only the step from Idle to Fall waits for its state to end.
  c->transitions = {{"", "Walk", {{"Walk", AnimatorConditionMode::If, 0}}, false},
                    {"Walk", "Idle", {{"Walk", AnimatorConditionMode::IfNot, 0}}, false},
                    {"", "Talk", {{"Talk", AnimatorConditionMode::If, 0}}, false},
                    {"Idle", "Fall", {{"Mood", AnimatorConditionMode::Greater, 5}}, true}};
  c->defaultState = "Idle";
  return c;
}

using Anim = WorldTest;

TEST_F(Anim, StatesEndWhenTheirLengthHasPassed) {
  GameObject* o = GameObject::Create("vesperinIso");
  auto* a = o->AddComponent<Animator>();
  a->controller = Detective();
  // Advancing by zero enters the default state without using up any time.
  a->Advance(0);
  EXPECT_EQ(a->currentState(), "Idle");
  // A state that ends and names a next state hands over, keeping the time left.
  ASSERT_TRUE(a->Play("Talk"));
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 1.5f);
  a->Advance(1.4f);
  EXPECT_EQ(a->currentState(), "Talk");
  // 1.4 + 0.2 = 1.6 s, which is 0.1 s beyond Talk's 1.5 s, and that rest is already spent in Idle.
  a->Advance(0.2f);
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_NEAR(a->stateTime(), 0.1f, 1e-5f);
  // A looping state starts over; one without a next state holds its end.
  a->Advance(2.35f);
  EXPECT_EQ(a->currentState(), "Idle");
  // 0.1 + 2.35 = 2.45 s; two full loops of 1.0 s leave 0.45.
  EXPECT_NEAR(a->stateTime(), 0.45f, 1e-4f);
  a->Play("Fall");
  // Far beyond Fall's 0.5 s. With no loop, no next state and no transition out, the machine has to
  // stay where it is.
  a->Advance(3);
  EXPECT_EQ(a->currentState(), "Fall");
  EXPECT_GE(a->GetCurrentAnimatorStateInfo().normalizedTime, 1);
  EXPECT_EQ(a->CurrentPicture(), "f1") << "an ended state shows its last picture";
  // The machine advances with the frame.
  a->SetBool("Walk", true);
  // The Walk flag has to be true first, or the transition from Walk back to Idle would fire on the
  // next advance.
  a->Play("Walk");
  Run(0.5);
  // Run moves in whole frames, hence the wider tolerance. 0.5 s is still inside Walk's 0.8 s, so
  // no loop shortens the time.
  EXPECT_NEAR(a->stateTime(), 0.5f, 0.02f);
}

TEST_F(Anim, ParametersTriggersAndTransitions) {
  GameObject* o = GameObject::Create("m");
  auto* a = o->AddComponent<Animator>();
  a->controller = Detective();
  EXPECT_EQ(a->GetInt("Mood"), 2) << "defaults from the data";
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.5f);
  EXPECT_TRUE(a->GetBool("Sit"));
  a->SetBool("Walk", true);
  // Setting a parameter does not switch states by itself; transitions are taken while time
  // advances, and a tiny step is enough.
  a->Advance(0.01f);
  EXPECT_EQ(a->currentState(), "Walk");
  a->SetBool("Walk", false);
  a->Advance(0.01f);
  EXPECT_EQ(a->currentState(), "Idle");
  // A trigger is used up by the transition that takes it.
  a->SetTrigger("Talk");
  a->Advance(0.01f);
  EXPECT_EQ(a->currentState(), "Talk");
  // A trigger can be read like a bool, which shows here that the transition has cleared it.
  EXPECT_FALSE(a->GetBool("Talk"));
  a->Advance(2);
  EXPECT_EQ(a->currentState(), "Idle");
  // A transition with exit time waits for the end of its state.
  a->Play("Idle");
  // 9 is greater than 5, so the condition holds at once and only the exit-time flag keeps the
  // machine in Idle.
  a->SetInt("Mood", 9);
  a->Advance(0.5f);
  EXPECT_EQ(a->currentState(), "Idle");
  // 0.5 + 0.6 = 1.1 s passes the end of Idle's 1.0 s loop, so a looping state also reaches its
  // exit time.
  a->Advance(0.6f);
  EXPECT_EQ(a->currentState(), "Fall");
  // Back to the defaults, triggers reset.
  a->SetTrigger("Talk");
  a->SetFloat("Speed", 9);
  // Undoes the Mood of 9, the Speed of 9 and the pending Talk trigger in one call, while the five
  // parameters themselves remain.
  a->ResetParameters();
  EXPECT_EQ(a->GetInt("Mood"), 2);
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1.5f);
  EXPECT_FALSE(a->GetBool("Talk"));
  EXPECT_EQ(a->parameters().size(), 5u);
}

TEST_F(Anim, UnknownNamesAreLoggedAndChangeNothing) {
  GameObject* o = GameObject::Create("m");
  auto* a = o->AddComponent<Animator>();
  a->controller = Detective();
  // Enters Idle first, so that the failed Play below has a current state it must leave alone.
  a->Advance(0);
  EXPECT_FALSE(a->Play("Dance"));
  EXPECT_EQ(a->currentState(), "Idle");
  EXPECT_TRUE(Log::Contains("Animator: no state Dance on m"));
  a->SetBool("Jump", true);
  a->SetInt("Walk", 3);  // a bool, not an int
  // The type is part of the lookup: Walk exists, but as a bool, so setting it as an int is refused
  // and its value stays false.
  EXPECT_TRUE(Log::Contains("Animator: no int parameter Walk on m"));
  // Setting an unknown name must not create the parameter.
  EXPECT_FALSE(a->GetBool("Jump"));
  EXPECT_FALSE(a->GetBool("Walk"));
  // Without data nothing breaks.
  auto* bare = GameObject::Create("bare")->AddComponent<Animator>();
  // This animator has no controller, so each call must cope with having no states and answer with
  // empty values.
  bare->Advance(1);
  EXPECT_EQ(bare->GetCurrentAnimatorStateInfo().name, "");
  EXPECT_EQ(bare->CurrentPicture(), "");
  EXPECT_TRUE(bare->parameters().empty());
}

TEST_F(Anim, PicturesFollowTheTimeAndTheView) {
  auto* a = GameObject::Create("m")->AddComponent<Animator>();
  a->controller = Detective();
  // Keeps the machine in Walk during the advances below; with the flag false it would return to
  // Idle.
  a->SetBool("Walk", true);
  a->Play("Walk");
  EXPECT_EQ(a->CurrentPicture(), "w0");
  // Four pictures share 0.8 s, 0.2 s each, so 0.45 s falls in the third, w2.
  a->Advance(0.45f);
  EXPECT_EQ(a->CurrentPicture(), "w2");
  a->Advance(0.4f);  // looped: 0.05 s in
  EXPECT_EQ(a->CurrentPicture(), "w0");
  EXPECT_EQ(a->CurrentPicture(true), "w0") << "no back pictures: the front ones";
  a->SetBool("Walk", false);
  a->Play("Idle");
  EXPECT_EQ(a->CurrentPicture(true), "idleB");
  // Playback mode holds the machine's own time.
  a->StartPlayback();
  // Idle shows two pictures over 1.0 s, so 0.6 s lies in the second half and gives idle1.
  a->playbackTime = 0.6f;
  a->Advance(5);
  EXPECT_EQ(a->CurrentPicture(), "idle1");
  EXPECT_EQ(a->currentState(), "Idle");
  a->StopPlayback();
  a->Advance(0.1f);
  // Just the 0.1 s after StopPlayback counts: the 5 s advanced during playback never reached the
  // machine's own time.
  EXPECT_NEAR(a->stateTime(), 0.1f, 1e-5f);
}

TEST(AnimatorController, ValidationNamesTheFault) {
  auto c = Detective();
  EXPECT_EQ(c->Validate(), "");
  c->states[2].next = "Nowhere";
  EXPECT_EQ(c->Validate(), "state \"Talk\": next state \"Nowhere\" does not exist");
  // A fresh controller for each case, so that the message can only come from the one fault put in.
  c = Detective();
  c->transitions[0].conditions[0].parameter = "Run";
  EXPECT_EQ(c->Validate(), "transition to \"Walk\": unknown parameter \"Run\"");
  c = Detective();
  // An If condition fits a bool or a trigger, as in the other transitions; Mood is an int and
  // needs a comparison such as Greater.
  c->transitions[3].conditions[0].mode = AnimatorConditionMode::If;  // an int used as a flag
  EXPECT_EQ(c->Validate(), "transition to \"Fall\": condition on \"Mood\" does not fit its type");
  c = Detective();
  c->states.push_back(c->states[0]);
  EXPECT_EQ(c->Validate(), "state \"Idle\" twice");
}

// Each clip has a name, a length in seconds and its pictures. The names differ in their capitals,
// which matters because lookups here are exact.
std::shared_ptr<SkeletonData> Anna() {
  auto d = std::make_shared<SkeletonData>();
  d->name = "anna_f";
  d->animations = {{"Idle_f", 1.2f, {"i0", "i1"}}, {"Wave_f", 1.5f, {"v0", "v1", "v2"}}, {"walk_f", 0.8f, {"w0"}}};
  return d;
}

TEST_F(Anim, ClipsPlayOnTracksAndEnd) {
  auto* s = GameObject::Create("anna_f")->AddComponent<SkeletonAnimation>();
  s->skeletonData = Anna();
  EXPECT_FLOAT_EQ(s->Duration("Wave_f"), 1.5f);
  // A negative answer keeps a missing clip apart from one that has a length of zero.
  EXPECT_LT(s->Duration("Dance_f"), 0) << "a missing clip has no duration";
  TrackEntry* e = s->SetAnimation(0, "Wave_f", false);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(s->CurrentAnimationName(), "Wave_f");
  EXPECT_EQ(s->CurrentPicture(), "v0");
  s->Advance(1.0f);
  // Three pictures over 1.5 s change every 0.5 s, so at 1.0 s the third one begins.
  EXPECT_EQ(s->CurrentPicture(), "v2");
  EXPECT_FALSE(s->state().GetCurrent(0)->IsComplete());
  s->Advance(0.6f);
  EXPECT_TRUE(s->state().GetCurrent(0)->IsComplete()) << "played once, it ends when its duration has passed";
  EXPECT_EQ(s->CurrentPicture(), "v2") << "and keeps its last picture";
  // Setting a track replaces what played there; a looping clip never completes.
  s->SetAnimation(0, "Idle_f", true);
  s->Advance(5.0f);
  EXPECT_FALSE(s->state().GetCurrent(0)->IsComplete());
  EXPECT_EQ(s->CurrentPicture(), "i0");  // 5.0 s is 0.2 s into the fifth loop
  // Time scales multiply.
  s->timeScale = 2;
  s->state().timeScale = 0.5f;
  s->SetAnimation(0, "Wave_f", false);
  // 1.0 s times the component's scale of 2 times the state's scale of 0.5 is 1.0 s on the track.
  s->Advance(1.0f);
  EXPECT_NEAR(s->state().GetCurrent(0)->trackTime, 1.0f, 1e-5f);
  // Exact names only, at this level; an unknown one changes nothing.
  EXPECT_EQ(s->SetAnimation(0, "wave_f", false), nullptr);
  // The refused name differs from the playing clip only in its first letter, and the clip stays on
  // the track.
  EXPECT_EQ(s->CurrentAnimationName(), "Wave_f");
  // Other tracks.
  s->SetAnimation(2, "Idle_f", true);
  // Tracks 0 and 2 are in use; the unused number between them is not counted.
  EXPECT_EQ(s->state().tracks().size(), 2u);
  s->state().ClearTrack(0);
  // The current name is that of track 0, now empty, whereas the picture falls back to track 2.
  EXPECT_EQ(s->CurrentAnimationName(), "");
  EXPECT_EQ(s->CurrentPicture(), "i0") << "the lowest track that plays is shown";
}

TEST_F(Anim, AStartingClipPlaysFromTheFirstFrame) {
  auto* s = GameObject::Create("anna_b")->AddComponent<SkeletonAnimation>();
  s->skeletonData = Anna();
  s->startingAnimation = "Idle_f";
  // The starting clip is set going by the first frame, not by the assignment above, so one step is
  // needed before it can be checked.
  Step();
  EXPECT_EQ(s->CurrentAnimationName(), "Idle_f");
  EXPECT_TRUE(s->state().GetCurrent(0)->loop);
  // Idle_f changes picture at 0.6 s, half of its 1.2 s, so 0.7 s of frames reaches i1 without
  // looping.
  Run(0.7);
  EXPECT_EQ(s->CurrentPicture(), "i1");
}

}  // namespace
}  // namespace mc::test
