// "Tovrin.Sweepa.GcHost" and "Tovrin.Sweepa.PyGilHost": the collector thread
// of the runtime and the interpreter-lock callbacks it enters Python with.

#include "tovrin_standin/interop.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace tovrin_standin::interop;

constexpr const char* kGcHost = "Tovrin.Sweepa.GcHost";
constexpr const char* kPyGilHost = "Tovrin.Sweepa.PyGilHost";

// A thread that waits for work, as the runtime's collector does; jobs are
// handed to it so that they run on a thread Python does not know.
class Collector {
public:
    ~Collector() { join(); }

    void start() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.joinable()) return;
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }

    // Runs the jobs already queued, then stops. Harmless when not running.
    void join() {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_thread.joinable()) return;
            m_stop = true;
            thread = std::move(m_thread);
        }
        m_wake.notify_all();
        if (thread.get_id() != std::this_thread::get_id()) thread.join();
        else thread.detach();
    }

    // False when the collector is not running.
    bool run_and_wait(std::function<void()> job) {
        std::packaged_task<void()> task(std::move(job));
        std::future<void> done = task.get_future();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_thread.joinable() || m_stop) return false;
            m_jobs.push_back(std::move(task));
        }
        m_wake.notify_all();
        done.wait();
        return true;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) return;  // stopping, nothing left
            std::packaged_task<void()> task = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_jobs;
    std::thread m_thread;
    bool m_stop = false;
};

Collector& collector() {
    static Collector c;  // joined at exit when the module never joined it
    return c;
}

// The lock table of the module: state size, ensure, release.
using StateSize = std::int32_t (*)();
using Ensure = std::int32_t (*)(std::int32_t* state);
using Release = void (*)(std::int32_t* state);

std::atomic<void*> g_state_size{nullptr};
std::atomic<void*> g_ensure{nullptr};
std::atomic<void*> g_release{nullptr};

void Initialize() noexcept {
    if (enter(kGcHost, "Initialize").raised) return;
    collector().start();
}

void Join() noexcept {
    if (enter(kGcHost, "Join").raised) return;
    collector().join();
}

void SetPyGilCallbacks(void** table) noexcept {
    if (enter(kPyGilHost, "SetPyGilCallbacks", Fn{table}).raised) return;
    g_state_size.store(table ? table[0] : nullptr);
    g_ensure.store(table ? table[1] : nullptr);
    g_release.store(table ? table[2] : nullptr);
}

const MemberTable members{
    {kGcHost, "Initialize", reinterpret_cast<void*>(&Initialize)},
    {kGcHost, "Join", reinterpret_cast<void*>(&Join)},
    {kPyGilHost, "SetPyGilCallbacks", reinterpret_cast<void*>(&SetPyGilCallbacks)},
};

// Enters Python the way managed code on its own thread must: take the lock,
// use the object callbacks, give the lock back.
std::int32_t probe_on_collector_thread() {
    auto state_size = reinterpret_cast<StateSize>(g_state_size.load());
    auto ensure = reinterpret_cast<Ensure>(g_ensure.load());
    auto release = reinterpret_cast<Release>(g_release.load());
    std::int32_t size = state_size();
    // Sized by the module, but never smaller than the 32-bit record it writes.
    std::vector<std::int32_t> state(static_cast<std::size_t>(size > 4 ? (size + 3) / 4 : 1), 0);
    std::int32_t token = ensure(state.data());
    if (PyObj text = build_str(std::string("collector thread"))) py_decref(text);
    release(state.data());
    return token;
}

} // namespace

// Test control of this assembly. The caller must not hold the interpreter
// lock (ctypes.CDLL releases it), or the collector thread waits for it forever.
extern "C" __attribute__((visibility("default"))) int tvs_sweepa_gil_probe(void) {
    if (!g_state_size.load() || !g_ensure.load() || !g_release.load()) return -1;
    std::int32_t result = -1;
    if (!collector().run_and_wait([&result] { result = probe_on_collector_thread(); })) return -1;
    return result;
}
