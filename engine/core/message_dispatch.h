#pragma once
// Messages by name: an outside party (a platform service, possibly on a
// thread of its own) sends a text to a method of a scene object it knows by
// name. The object's receivers register for the method; the messages wait in
// a queue that the frame loop drains once a frame, at the frame's start, so
// every receiver runs on the main thread.
//
// A message for a name without a live receiver of that method is logged and
// dropped; a receiver that throws is logged, and the next message still runs.
// A message sent while the queue is being drained waits for the next frame.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/event.h"

namespace engine {

class SceneObject;

class MessageDispatch {
 public:
  using Receiver = std::function<void(const std::string& argument)>;

  // Main thread. `receiver` hears `method` sent to `object` (by its name at
  // the time of sending) for as long as the object lives or until it is
  // unregistered.
  static Connection Register(SceneObject* object, std::string method, Receiver receiver);
  static void Unregister(Connection id);

  // Any thread: queues `argument` for `method` of the object named `objectName`.
  static void Send(std::string objectName, std::string method, std::string argument);

  // Main thread: delivers every message queued so far (the frame loop calls
  // this once a frame). Returns how many were delivered or dropped.
  static std::size_t DeliverQueued();
  // Messages waiting (any thread).
  static std::size_t QueuedCount();
  // Drops the registrations and the queue (the engine going away).
  static void Reset();
};

}  // namespace engine
