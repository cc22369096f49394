/*
 * Replaces the global allocation functions to count calls, then checks that pumping the HTTP
 * client allocates nothing while no answer arrives. Each measurement wraps 100 pumps: on an idle
 * client, with a request held by the test server, and with scripted answers still pending.
 */
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

#include "tests/http/TestServer.h"

// Counts operator new on the thread that opted in; the server's threads are not counted.
namespace {
thread_local bool countAllocations = false;
thread_local std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (countAllocations) ++allocations;
    // malloc(0) may return null, which would be mistaken for running out of memory, so a zero size
    // asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form is replaced as well, so both ways of deleting end in the free() that matches
// malloc().
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace host {
namespace {

template <class Step>
std::size_t allocationsDuring(Step step) {
    // Starting from zero keeps one measurement from adding to the previous one.
    allocations = 0;
    countAllocations = true;
    step();
    countAllocations = false;
    return allocations;
}

// pump() runs every frame, so neither an idle client nor one waiting on a silent server may allocate.
TEST(HttpClientPumpTest, PumpDoesNotAllocateWhileNothingArrives) {
    test::TestServer server;
    HttpClient client;
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 100; ++i) client.pump();
              }),
              0u);

    const auto request = client.get(server.url("/hold/quiet"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Sending the request may allocate, so it is pumped uncounted until the server holds it. The
    // deadline turns a stalled connection into a failed assertion instead of a hang.
    while (server.heldCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        client.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(server.heldCount(), 1);
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 100; ++i) client.pump();
              }),
              0u);
    // Still pending, so the counted pumps really covered the waiting state.
    EXPECT_FALSE(request->isDone());
}

TEST(HttpClientPumpTest, PumpDoesNotAllocateWhileScriptedAnswersWait) {
    HttpClient client;
    client.script("http://geo.example/slow", HttpScript::answer("late", 1000));
    client.script("http://geo.example/never", HttpScript::silence());
    const auto slow = client.get("http://geo.example/slow");
    const auto never = client.get("http://geo.example/never");
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 100; ++i) client.pump();
              }),
              0u);
    EXPECT_FALSE(slow->isDone());
    EXPECT_FALSE(never->isDone());
}

}  // namespace
}  // namespace host
