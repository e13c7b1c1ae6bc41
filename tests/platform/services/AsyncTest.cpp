/*
 * Checks when and on which thread a coroutine waiting for an Async goes on. Finishing, on
 * whichever thread, does not run the waiter; that happens in a later Engine::Tick, on the thread
 * that calls it. Copies of an Async share one state, so a test can finish a copy on a worker and
 * read the result from the original. The first finish fixes the result, and abandoning the
 * operation leaves its waiters suspended.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ServicesTestSupport.h"
#include "platform/services/Async.h"
#include "platform/time/Task.h"

namespace gd {
namespace {

using test::StartAwait;

TEST(Async, ResumesAtTheNextDrainEvenWhenAlreadyFinished) {
  Engine engine;
  auto awaited = StartAwait(Async<int>::Done(7));
  EXPECT_FALSE(awaited->done) << "a continuation never runs inside the call that started the wait";
  engine.Tick(0.01f);
  ASSERT_TRUE(awaited->done);
  EXPECT_EQ(awaited->frame, 1u);
  EXPECT_EQ(awaited->result.value, 7);
  EXPECT_TRUE(awaited->result.IsCompleted());
}

TEST(Async, FinishedOnAnotherThreadResumesOnTheMainThread) {
  Engine engine;
  Async<std::thread::id> op;
  std::thread::id resumedOn;
  auto waiter = [](Async<std::thread::id> op, std::thread::id* on) -> Task<> {
    co_await op;
    *on = std::this_thread::get_id();
  };
  (void)waiter(op, &resumedOn);
  std::thread worker([op] { op.Finish({AsyncStatus::Faulted, std::this_thread::get_id(), "boom"}); });
  // After the join the worker has surely finished the operation, so an id that is still empty
  // proves the waiter did not run there.
  worker.join();
  EXPECT_EQ(resumedOn, std::thread::id{});
  engine.Tick(0.01f);
  EXPECT_EQ(resumedOn, std::this_thread::get_id());
  EXPECT_TRUE(op.Result().IsFaulted());
  EXPECT_EQ(op.Result().error, "boom");
}

TEST(Async, OnlyTheFirstFinishCounts) {
  Engine engine;
  Async<int> op;
  op.Finish({AsyncStatus::Cancelled, 1, "first"});
  op.Finish({AsyncStatus::Completed, 2, ""});
  auto awaited = StartAwait(op);
  engine.Tick(0.01f);
  EXPECT_TRUE(awaited->result.IsCanceled());
  // The value given with the cancellation is kept; a 2 here would mean the second finish had
  // replaced it.
  EXPECT_EQ(awaited->result.value, 1);
}

TEST(Async, AbandonedOperationsResumeNobody) {
  Engine engine;
  Async<int> before, after;
  auto a = StartAwait(before);
  before.Finish({AsyncStatus::Completed, 1, ""});
  before.Abandon();  // finished and posted, but abandoned before the drain
  // The other order: abandoned before anyone waits and before it finishes.
  after.Abandon();
  auto b = StartAwait(after);
  after.Finish({AsyncStatus::Completed, 2, ""});
  engine.Tick(0.01f);
  engine.Tick(0.01f);
  EXPECT_FALSE(a->done);
  EXPECT_FALSE(b->done);
}

TEST(Async, FinishAfterTheEngineIsGoneTouchesNothing) {
  Async<int> op;
  std::shared_ptr<test::Awaited<int>> awaited;
  {
    Engine engine;
    awaited = StartAwait(op);
  }  // the waiting task is freed with the engine, and so is its queue
  std::thread worker([op] { op.Finish({AsyncStatus::Completed, 3, ""}); });
  worker.join();
  EXPECT_FALSE(awaited->done);
  EXPECT_TRUE(op.IsFinished());
}

}  // namespace
}  // namespace gd
