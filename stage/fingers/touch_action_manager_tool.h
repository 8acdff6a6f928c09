#pragma once
// TouchActionManagerTool: one frame of a caller's running touch actions.
//
// The caller owns the list and supplies three functions:
//   transform(action, touch) -> action: offers a new finger to a running
//     action; the action itself when it takes the finger, a successor when it
//     takes it by turning into that successor, null when it does not want it;
//   generator(touch) -> action: a new action for a finger nobody took, or null;
//   updater(action) -> action: runs one frame; the action itself to go on, a
//     successor to be replaced by it, null to end.
// S is a handle to an ITouchAction compared by identity (a shared_ptr or a
// raw pointer); a null handle is "nothing".
//
// Update, in order: new fingers are offered to the running actions in list
// order, and make new actions when nobody takes them; the actions holding a
// lifted finger are marked; the list is sorted by descending priority
// (stable, so list order holds among equals); every action is updated (a
// marked one too, once more) and may end or hand over; the marked and ended
// actions stop, each once, together with any successor installed this frame
// that holds a lifted finger (it would hold a finger that never lifts
// again); last, actions invalidated by another running action stop.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "stage/fingers/touch_action.h"
#include "stage/fingers/touches.h"

namespace DrawSystem {

class TouchActionManagerTool {
 public:
  using MyTouch = Skitmaster::Touches::MyTouch;

  template <class S, class Transform, class Generator, class Updater>
  static void Update(std::vector<S>& touchActions, const std::vector<MyTouch>& touchDowns,
                     const std::vector<MyTouch>& touchUps, Transform&& transform, Generator&& generator,
                     Updater&& updater) {
    MakeNewTouchActions(touchActions, touchDowns, transform, generator);

    std::vector<S> oldTouchActions;
    for (const MyTouch& up : touchUps) {
      for (const S& action : touchActions) {
        if (action->DoesIncorporateFinger(up.fingerId)) oldTouchActions.push_back(action);
      }
    }

    std::stable_sort(touchActions.begin(), touchActions.end(), [](const S& a, const S& b) {
      return static_cast<int>(a->Priority()) > static_cast<int>(b->Priority());
    });

    std::vector<S> successors;
    for (std::size_t i = 0; i < touchActions.size(); ++i) {
      S next = updater(touchActions[i]);
      if (next == touchActions[i]) continue;
      oldTouchActions.push_back(touchActions[i]);
      if (next) {
        touchActions[i] = next;
        successors.push_back(next);
      }
    }
    for (const S& successor : successors) {
      for (const MyTouch& up : touchUps) {
        if (successor->DoesIncorporateFinger(up.fingerId)) {
          oldTouchActions.push_back(successor);
          break;
        }
      }
    }
    StopAndRemove(touchActions, oldTouchActions);

    oldTouchActions.clear();
    for (std::size_t i = 0; i < touchActions.size(); ++i) {
      for (std::size_t j = 0; j < touchActions.size(); ++j) {
        if (i != j && touchActions[i]->IsInvalidatedBy(*touchActions[j])) oldTouchActions.push_back(touchActions[i]);
      }
    }
    StopAndRemove(touchActions, oldTouchActions);
  }

  // Offers each touch-down, in order, to the running actions, and appends
  // the generator's action when nobody takes it; a later touch-down of the
  // frame is also offered to the actions made for earlier ones.
  template <class S, class Transform, class Generator>
  static void MakeNewTouchActions(std::vector<S>& touchActions, const std::vector<MyTouch>& touchDowns,
                                  Transform&& transform, Generator&& generator) {
    for (const MyTouch& down : touchDowns) {
      const bool taken = DidTransformState(touchActions, [&](const S& action) { return transform(action, down); });
      if (taken) continue;
      S made = generator(down);
      if (made) touchActions.push_back(std::move(made));
    }
  }

  // Offers one finger, captured in `addTouch`, to the running actions in list
  // order: the first that takes it ends the offer (a successor replaces its
  // action, which stops). False when nobody took it.
  template <class S, class AddTouch>
  static bool DidTransformState(std::vector<S>& touchActions, AddTouch&& addTouch) {
    const std::size_t n = touchActions.size();
    for (std::size_t i = 0; i < n; ++i) {
      S r = addTouch(touchActions[i]);
      if (!r) continue;
      if (r != touchActions[i]) {
        touchActions[i]->Stop();
        touchActions[i] = std::move(r);
      }
      return true;
    }
    return false;
  }

 private:
  // Stops each distinct action of `old` once, in the order of first entry,
  // then removes them all from the running list.
  template <class S>
  static void StopAndRemove(std::vector<S>& touchActions, std::vector<S>& old) {
    if (old.empty()) return;
    std::vector<S> distinct;
    distinct.reserve(old.size());
    for (const S& action : old) {
      if (std::find(distinct.begin(), distinct.end(), action) == distinct.end()) distinct.push_back(action);
    }
    for (const S& action : distinct) action->Stop();
    std::erase_if(touchActions, [&](const S& action) {
      return std::find(distinct.begin(), distinct.end(), action) != distinct.end();
    });
  }
};

}  // namespace DrawSystem
