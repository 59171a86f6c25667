// The state framework: the object walk, drawing, destroying and switching with hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameContext.h"
#include "objects/GameObject.h"
#include "support/GameFixture.h"
#include "support/RecordingState.h"

namespace {

// SetUp empties this before each test, so a journal holds entries from one test only.
std::vector<std::string> journal;  // outside the probes: objects are freed without a destructor

// An object that writes what happens to it into the journal and runs a chosen action in
// its update.
class Probe : public GameObject {
 public:
  explicit Probe(const char* label) : label_(label) { spawn(); }
  int update() override {
    // Written before the action runs, so an object that kills itself here still leaves its update
    // entry.
    journal.push_back(std::string("update ") + label_);
    if (onUpdate) onUpdate(*this);
    return 0;
  }
  int draw() override {
    journal.push_back(std::string("draw ") + label_);
    return 0;
  }
  // A plain function pointer takes only lambdas without captures, so actions reach the object
  // through their argument and everything else through globals.
  void (*onUpdate)(Probe&) = nullptr;

 private:
  // Only the pointer is kept, so the label must outlive the object; the tests pass string
  // literals. A std::string member could leak its buffer, since no destructor runs.
  const char* label_;
};

// Each event with whether the object was already marked dead when it arrived.
RecordingState* recordingState() { return new RecordingState(RecordingState::Dead); }

class States : public GameFixture {
 protected:
  // The shared log is emptied before the state is made and becomes current, so a test starts with
  // a current state and no object events.
  void SetUp() override {
    GameFixture::SetUp();
    journal.clear();
    RecordingState::forget();
    state = recordingState();
    switchState(state, false);
  }
  // Not owned. Once a test switches to another state this one is released, and the pointer must
  // not be followed any more.
  RecordingState* state = nullptr;
};

TEST_F(States, SwitchingToNothingChangesNothing) {
  // 1 means the switch was refused; a switch that goes through returns 0.
  EXPECT_EQ(switchState(nullptr, true), 1);
  EXPECT_EQ(gameContext.currentState, state);
  EXPECT_TRUE(state->entered);
}

TEST_F(States, RegistrationLinksNewestFirstAndAnnouncesAfterLinking) {
  Probe* a = createObject<Probe>("a");
  Probe* b = createObject<Probe>("b");
  EXPECT_EQ(state->objects, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(a->next, nullptr);
  // Names come from a running number, not from the probe's label, and are already set when the
  // creation is announced.
  EXPECT_STREQ(a->name, "object1");
  EXPECT_STREQ(b->name, "object2");
  a->kill();
  EXPECT_EQ(RecordingState::log, (std::vector<std::string>{"created object1", "created object2",
                                                           "killed object1 dead"}));
}

TEST_F(States, DeadObjectsAreReapedAtTheNextUpdateAndNeverDrawnAgain) {
  Probe* a = createObject<Probe>("a");
  createObject<Probe>("b");
  a->kill();
  state->draw();
  // Counted after the kill and the draw, while the dead object still holds its memory. The drop by
  // one below therefore belongs to update, not to kill.
  long live = engine::memory::liveAllocations();
  state->update();
  state->draw();
  EXPECT_EQ(journal, (std::vector<std::string>{"draw b", "update b", "draw b"}));
  EXPECT_EQ(engine::memory::liveAllocations(), live - 1);
  EXPECT_EQ(state->objects->next, nullptr);
}

TEST_F(States, AnObjectThatKillsItselfIsReapedInTheSameWalk) {
  Probe* a = createObject<Probe>("a");
  createObject<Probe>("b");
  a->onUpdate = [](Probe& self) { self.kill(); };
  state->update();
  state->draw();
  // b was registered last, so it heads the list and is updated first.
  EXPECT_EQ(journal, (std::vector<std::string>{"update b", "update a", "draw b"}));
}

TEST_F(States, ObjectsRegisteredDuringTheWalkWaitForTheNextFrameButAreDrawn) {
  // The head spawns and then dies in the same update: the walk must still unlink it from
  // behind the newcomer.
  Probe* tail = createObject<Probe>("tail");
  Probe* head = createObject<Probe>("head");
  head->onUpdate = [](Probe& self) {
    createObject<Probe>("new");
    self.kill();
  };
  tail->onUpdate = [](Probe&) { createObject<Probe>("late"); };
  // The list starts as head, tail. Head's update puts "new" in front and dies, and tail's update
  // puts "late" in front of that, leaving late, new, tail. Neither newcomer is updated, because
  // the walk is already past the front.
  state->update();
  state->draw();
  EXPECT_EQ(journal, (std::vector<std::string>{"update head", "update tail", "draw late",
                                               "draw new", "draw tail"}));
  int count = 0;
  // Counting the links shows that head was really unlinked, not merely passed over by draw.
  for (GameObject* o = state->objects; o; o = o->next) ++count;
  EXPECT_EQ(count, 3);
}

TEST_F(States, HandOverKeepsTheObjectsAndReleasesTheOldState) {
  Probe* a = createObject<Probe>("a");
  createObject<Probe>("b");
  GameObject* head = state->objects;
  // Taken before the new state exists: one allocation more for it and one fewer for the old state
  // bring the count back to this number.
  long live = engine::memory::liveAllocations();
  auto* next = recordingState();
  EXPECT_EQ(switchState(next, true), 0);
  EXPECT_EQ(gameContext.currentState, next);
  EXPECT_EQ(next->enteredWith, head);
  EXPECT_EQ(next->objects, head);
  EXPECT_EQ(head->next, a);
  EXPECT_EQ(engine::memory::liveAllocations(), live) << "old state gone, new one made";
  // Events go to whichever state is current now.
  RecordingState::forget();
  a->kill();
  EXPECT_EQ(RecordingState::log, std::vector<std::string>{"killed object1 dead"});
  EXPECT_EQ(gameContext.currentState, next);
}

TEST_F(States, SwitchingWithoutKeepingReleasesEveryObjectDeadOrAlive) {
  createObject<Probe>("a")->kill();
  createObject<Probe>("b");
  // Includes both objects, as no update has run to reap the dead one. The states cancel out, one
  // made and one freed, so the two objects account for the difference.
  long live = engine::memory::liveAllocations();
  auto* next = recordingState();
  // Cleared so that the null check after the switch does not depend on what the constructor leaves
  // here.
  next->objects = nullptr;
  switchState(next, false);
  EXPECT_EQ(next->enteredWith, nullptr);
  EXPECT_EQ(next->objects, nullptr);
  EXPECT_EQ(engine::memory::liveAllocations(), live - 2);
}

TEST_F(States, HandingOverAnEmptyListKeepsTheNewStatesOwnList) {
  auto* next = recordingState();
  switchState(next, false);  // next is current, lists empty
  Probe* own = createObject<Probe>("own");
  auto* third = recordingState();
  // third has a list of its own before it is entered with an empty hand-over.
  GameObject* saved = next->objects;
  // The outgoing state must let go of the list first. Otherwise the hand-over would not be empty,
  // and both states would hold the same object.
  next->objects = nullptr;
  third->objects = saved;
  switchState(third, true);
  EXPECT_EQ(third->enteredWith, nullptr);
  EXPECT_EQ(third->objects, own);
}

TEST_F(States, DestroyingAStateThatIsNotCurrentLeavesTheCurrentOneAlone) {
  auto* other = recordingState();
  other->destroy(false);
  EXPECT_EQ(gameContext.currentState, state);
}

TEST_F(States, NothingIsCreatedWithoutACurrentState) {
  gameStop();
  // Both baselines are read after the stop, so whatever stopping frees is not counted against
  // createObject. An unchanged serial shows that a refused creation uses up no number.
  long live = engine::memory::liveAllocations();
  long serial = gameContext.serial;
  EXPECT_EQ(createObject<Probe>("orphan"), nullptr);
  EXPECT_EQ(engine::memory::liveAllocations(), live);
  EXPECT_EQ(gameContext.serial, serial);
}

TEST_F(States, AFailedAllocationCreatesNothing) {
  // Armed only after SetUp has made its state, so the failure meets the probe's allocation.
  engine::memory::failAllocation(1);
  EXPECT_EQ(createObject<Probe>("never"), nullptr);
  EXPECT_EQ(state->objects, nullptr);
  EXPECT_TRUE(RecordingState::log.empty());
}

}  // namespace
