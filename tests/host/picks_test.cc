/*
 * Checks that scripted answers are handed out first in, first out, whichever pick method asks, and
 * that the prompts are recorded in the order of asking.
 */
#include "host/picks.h"

#include <gtest/gtest.h>

#include "host/errors.h"

namespace kroki::host {
namespace {

TEST(ScriptedPickProvider, AnswersInOrderThenCancels) {
  ScriptedPickProvider picks;
  picks.Push(HostCoord(1, 2));
  picks.PushCancel();
  picks.Push(std::vector<int>{3, 4});
  EXPECT_EQ(picks.PickPoint("first"), HostCoord(1, 2));
  EXPECT_FALSE(picks.PickSecondPoint("second", HostCoord()).has_value());
  EXPECT_EQ(picks.PickObjects("objects", {}, kroki::host::PickCount::kSeveral), (std::vector<int>{3, 4}));
  // With nothing left in the queue a pick counts as cancelled; it does not throw.
  EXPECT_FALSE(picks.PickPlace("empty queue", HostObject()).has_value());
  EXPECT_EQ(picks.Prompts(), (std::vector<std::string>{"first", "second", "objects", "empty queue"}));
}

TEST(ScriptedPickProvider, WrongKindOfAnswerIsAnError) {
  ScriptedPickProvider picks;
  picks.Push(std::vector<int>{1});
  EXPECT_THROW(picks.PickPoint("point"), HostError);
  // The refused answer above must have left the queue, or PickObjects would find that list and
  // succeed.
  picks.Push(HostCoord());
  EXPECT_THROW(picks.PickObjects("objects", {}, kroki::host::PickCount::kSeveral), HostError);
}

}  // namespace
}  // namespace kroki::host
