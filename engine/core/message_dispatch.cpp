/*
 * Queues messages sent by name and later runs the receivers registered for them. Send touches only
 * the queue, under its mutex; Register, Unregister and DeliverQueued use the registrations without
 * a lock and so belong to the main thread. DeliverQueued takes the whole queue, then looks up
 * receivers message by message, comparing names as they are at delivery.
 */
#include "engine/core/message_dispatch.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {

struct Message {
  std::string objectName;
  std::string method;
  std::string argument;
};

struct Registration {
  Connection id = 0;
  Ref<SceneObject> object;
  std::string method;
  // Shared, so a receiver that is unregistered while its message is being delivered stays valid
  // until the call ends.
  std::shared_ptr<MessageDispatch::Receiver> receiver;
};

struct State {
  std::mutex queueMutex;
  std::deque<Message> queue;
  // Main thread only.
  std::vector<Registration> registrations;
  Connection lastId = 0;
};

State& S() {
  static State* state = new State();  // outlives every static destructor that may send
  return *state;
}

// The receivers of `method` on the first live object named `objectName`,
// in the order they registered.
std::vector<std::shared_ptr<MessageDispatch::Receiver>> ReceiversFor(const Message& m) {
  auto& regs = S().registrations;
  // Registrations of dead objects go first: the loop below uses o without a null test.
  std::erase_if(regs, [](const Registration& r) { return !r.object; });
  std::vector<std::shared_ptr<MessageDispatch::Receiver>> found;
  SceneObject* target = nullptr;
  for (const auto& r : regs) {
    SceneObject* o = r.object.Get();
    if (r.method != m.method || o->name() != m.objectName) continue;
    // The first registration that matches fixes the target. With two objects of one name
    // registered as A, B, A, both receivers of A run and B hears nothing.
    if (!target) target = o;
    if (o == target) found.push_back(r.receiver);
  }
  return found;
}

}  // namespace

Connection MessageDispatch::Register(SceneObject* object, std::string method, Receiver receiver) {
  if (!object) throw ArgumentException("a message receiver needs an object");
  if (!receiver) throw ArgumentException("a message receiver needs a function");
  auto& s = S();
  // Ids start at 1, and Reset keeps the counter, so an old token does not match a later
  // registration.
  const Connection id = ++s.lastId;
  s.registrations.push_back({id, Ref<SceneObject>(object), std::move(method),
                             std::make_shared<Receiver>(std::move(receiver))});
  return id;
}

void MessageDispatch::Unregister(Connection id) {
  std::erase_if(S().registrations, [id](const Registration& r) { return r.id == id; });
}

void MessageDispatch::Send(std::string objectName, std::string method, std::string argument) {
  auto& s = S();
  std::lock_guard lock(s.queueMutex);
  s.queue.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

std::size_t MessageDispatch::DeliverQueued() {
  auto& s = S();
  std::deque<Message> batch;
  {
    std::lock_guard lock(s.queueMutex);
    // Swapping under the lock lets receivers run without it, so one that calls Send does not
    // deadlock and its message joins the next batch.
    batch.swap(s.queue);
  }
  for (const Message& m : batch) {
    auto receivers = ReceiversFor(m);
    if (receivers.empty()) {
      Log::Warning("SendMessage " + m.method + " has no receiver on an object named '" + m.objectName + "'");
      continue;
    }
    for (const auto& r : receivers) Guarded([&] { (*r)(m.argument); });
  }
  return batch.size();
}

std::size_t MessageDispatch::QueuedCount() {
  auto& s = S();
  std::lock_guard lock(s.queueMutex);
  return s.queue.size();
}

void MessageDispatch::Reset() {
  auto& s = S();
  {
    std::lock_guard lock(s.queueMutex);
    s.queue.clear();
  }
  s.registrations.clear();
}

}  // namespace engine
