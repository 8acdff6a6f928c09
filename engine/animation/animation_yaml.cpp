/*
 * Turns YAML text, or a node already parsed, into animation clips and animator controllers. Small
 * helpers check keys, types and ranges, and report through Fail with the place in the document.
 * ParseClip serves both standalone clips and the inline clips of a controller. ControllerParser
 * reads parameters, then clips, then layers, and feeds an AnimatorControllerBuilder as it goes;
 * clips must precede layers, because a motion looks up its clip by name as soon as it is read. The
 * public functions at the end convert YAML exceptions that the helpers let through.
 */
#include "engine/animation/animation_yaml.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <string>

namespace engine {
namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw AnimationFormatException(where + ": " + what);
}

std::string At(const YAML::Node& n) {
  const YAML::Mark m = n.Mark();
  return m.line >= 0 ? " (line " + std::to_string(m.line + 1) + ")" : std::string();
}

// Refusing unknown keys turns a misspelt optional key into an error; otherwise its fallback would
// be used silently. A new key has to be added to the list at the matching call as well as read.
void CheckMap(const YAML::Node& n, const std::string& where, std::initializer_list<std::string_view> allowed) {
  if (!n.IsMap()) Fail(where + At(n), "expected a mapping");
  for (const auto& kv : n) {
    const std::string key = kv.first.as<std::string>();
    bool ok = false;
    for (std::string_view a : allowed) ok = ok || a == key;
    if (!ok) Fail(where + At(kv.first), "unknown key '" + key + "'");
  }
}

// The fallback stands in for a missing key only. A key that is present with a value of the wrong
// type is an error.
template <typename T>
T Get(const YAML::Node& map, const char* key, const std::string& where, T fallback) {
  const YAML::Node n = map[key];
  if (!n) return fallback;
  try {
    return n.as<T>();
  } catch (const YAML::Exception&) {
    Fail(where + At(n), std::string("bad value for '") + key + "'");
  }
}

// YAML can write infinity and NaN as floats, so a successful conversion is not enough. Pass a
// finite fallback: the error message asks for the line of the key, which a missing key does not
// have.
float GetFloat(const YAML::Node& map, const char* key, const std::string& where, float fallback) {
  const float v = Get<float>(map, key, where, fallback);
  if (!std::isfinite(v)) Fail(where + At(map[key]), std::string("'") + key + "' must be a finite number");
  return v;
}

// A key that is missing and one that holds an empty string get separate messages, the first with
// the line of the enclosing mapping.
std::string Required(const YAML::Node& map, const char* key, const std::string& where) {
  if (!map[key]) Fail(where + At(map), std::string("missing '") + key + "'");
  std::string s = Get<std::string>(map, key, where, {});
  if (s.empty()) Fail(where + At(map[key]), std::string("'") + key + "' is empty");
  return s;
}

// A missing key gives back an undefined node, which tests false, so callers can skip an optional
// list with a plain if.
YAML::Node Sequence(const YAML::Node& map, const char* key, const std::string& where) {
  const YAML::Node n = map[key];
  if (n && !n.IsSequence()) Fail(where + At(n), std::string("'") + key + "' must be a list");
  return n;
}

// Two-number keys get their tangents from the mode; four-number keys carry their own, and the mode
// is then checked but has no effect. `step` changes only the default mode, so that an "active"
// curve switches at its keys without saying so.
AnimationCurve ParseCurve(const YAML::Node& c, const std::string& where, bool step) {
  // Both defaults are valid modes, so the error below can arise only when the key is present and
  // has a line to report.
  const std::string mode = Get<std::string>(c, "tangents", where, step ? "constant" : "smooth");
  AnimationCurve::Tangents tangents;
  if (mode == "smooth") tangents = AnimationCurve::Tangents::Smooth;
  else if (mode == "linear") tangents = AnimationCurve::Tangents::Linear;
  else if (mode == "constant") tangents = AnimationCurve::Tangents::Constant;
  else Fail(where + At(c["tangents"]), "tangents must be smooth, linear or constant");
  const YAML::Node keys = Sequence(c, "keys", where);
  if (!keys || keys.size() == 0) Fail(where + At(c), "a curve needs keys");
  std::vector<std::vector<float>> rows;
  for (const auto& k : keys) {
    if (!k.IsSequence() || (k.size() != 2 && k.size() != 4)) {
      Fail(where + At(k), "a key is [time, value] or [time, value, inTangent, outTangent]");
    }
    std::vector<float> row;
    for (const auto& x : k) {
      float v;
      try {
        v = x.as<float>();
      } catch (const YAML::Exception&) {
        Fail(where + At(x), "a key holds numbers only");
      }
      // Only NaN is refused at this point, since an infinite tangent is legal and means a step.
      // Infinite times and values are refused later by the AnimationCurve constructor.
      if (std::isnan(v)) Fail(where + At(x), "a key holds a NaN");
      row.push_back(v);
    }
    // The first key sets the form for the whole curve, which lets the code below look at the first
    // row alone.
    if (!rows.empty() && rows.front().size() != row.size()) Fail(where + At(k), "keys mix two and four numbers");
    rows.push_back(std::move(row));
  }
  // The curve refuses duplicate or infinite times without knowing the document, so its message is
  // passed on with the line of the curve.
  try {
    if (rows.front().size() == 4) {
      std::vector<Keyframe> frames;
      for (const auto& r : rows) frames.push_back({r[0], r[1], r[2], r[3]});
      return AnimationCurve(std::move(frames));
    }
    std::vector<std::pair<float, float>> points;
    for (const auto& r : rows) points.emplace_back(r[0], r[1]);
    return AnimationCurve::FromPoints(points, tangents);
  } catch (const ArgumentException& e) {
    Fail(where + At(c), e.what());
  }
}

std::shared_ptr<AnimationClip> ParseClip(const YAML::Node& n, const std::string& context) {
  CheckMap(n, context, {"name", "loop", "length", "curves", "events"});
  auto clip = std::make_shared<AnimationClip>(Get<std::string>(n, "name", context, {}));
  const std::string where = context + " '" + clip->name() + "'";
  clip->SetLooping(Get<bool>(n, "loop", where, false));
  // Without this key the length stays unset, so that the clip works it out from its last key or
  // event. Calling SetLength with a default of 0 would fix it at 0.
  if (n["length"]) {
    const float len = GetFloat(n, "length", where, 0.0f);
    // SetLength makes the same check, but its exception would carry no line and would not be an
    // error of this parser's making.
    if (len < 0.0f) Fail(where + At(n["length"]), "length must be >= 0");
    clip->SetLength(len);
  }
  if (const YAML::Node curves = Sequence(n, "curves", where)) {
    for (const auto& c : curves) {
      CheckMap(c, where + ", curve", {"path", "property", "tangents", "keys"});
      const std::string property = Required(c, "property", where + ", curve");
      const auto parsed = AnimationClip::ParseProperty(property);
      if (!parsed) Fail(where + At(c["property"]), "unknown property '" + property + "'");
      const std::string cwhere = where + ", curve " + property;
      AnimationCurve curve = ParseCurve(c, cwhere, parsed->property == AnimatedProperty::Active);
      // A missing path means the animated object itself. A second curve for the same path and
      // property replaces the first.
      clip->SetCurve(Get<std::string>(c, "path", cwhere, {}), parsed->property, std::move(curve),
                     parsed->materialProperty);
    }
  }
  if (const YAML::Node events = Sequence(n, "events", where)) {
    for (const auto& e : events) {
      CheckMap(e, where + ", event", {"time", "function", "string"});
      AnimationEvent ev;
      ev.time = GetFloat(e, "time", where + ", event", 0.0f);
      // Checked before AddEvent for the sake of the line number; the order of events in the
      // document does not matter, since AddEvent sorts them in.
      if (ev.time < 0.0f) Fail(where + At(e["time"]), "event time must be >= 0");
      ev.functionName = Required(e, "function", where + ", event");
      ev.stringParameter = Get<std::string>(e, "string", where + ", event", {});
      clip->AddEvent(std::move(ev));
    }
  }
  return clip;
}

// Holds what motions need while one controller is read: the inline clips by name, and the caller's
// resolver. The resolver is only borrowed, so it must outlive the parser.
struct ControllerParser {
  std::map<std::string, AnimationClipPtr, std::less<>> clips;
  const AnimationYaml::ClipResolver* resolver;

  AnimationClipPtr Clip(const YAML::Node& n, const std::string& where) {
    const std::string name = n.as<std::string>();
    // Inline clips come first, so one hides a clip of the same name that the resolver would find.
    // States that name the same inline clip share one object.
    if (auto it = clips.find(name); it != clips.end()) return it->second;
    // The resolver may be an empty function, and calling that would throw.
    if (*resolver) {
      if (auto clip = (*resolver)(name)) return clip;
    }
    Fail(where + At(n), "unknown clip '" + name + "'");
  }

  // Calls MotionOf for each child, which calls back here for a nested tree, so trees can nest.
  // `where` grows at each level to show the path to an error.
  std::shared_ptr<BlendTree> Tree(const YAML::Node& n, const std::string& where) {
    CheckMap(n, where, {"type", "parameter", "parameterY", "children"});
    const std::string type = Get<std::string>(n, "type", where, "1D");
    if (type != "1D" && type != "2D") Fail(where + At(n["type"]), "blend tree type must be 1D or 2D");
    std::vector<BlendTree::Child> children;
    if (const YAML::Node list = Sequence(n, "children", where)) {
      for (const auto& c : list) {
        CheckMap(c, where + ", child", {"motion", "blendTree", "threshold", "position"});
        BlendTree::Child child;
        child.motion = MotionOf(c, where + ", child");
        // Threshold and position are both read whatever the type of the tree.
        child.threshold = GetFloat(c, "threshold", where, 0.0f);
        if (const YAML::Node p = c["position"]) {
          if (!p.IsSequence() || p.size() != 2) Fail(where + At(p), "position is [x, y]");
          try {
            child.position = {p[0].as<float>(), p[1].as<float>()};
          } catch (const YAML::Exception&) {
            Fail(where + At(p), "position holds numbers only");
          }
        }
        children.push_back(std::move(child));
      }
    }
    // Rules that the blend tree enforces itself come back as ArgumentException and get the line of
    // the tree here.
    try {
      if (type == "1D") return BlendTree::Make1D(Get<std::string>(n, "parameter", where, {}), std::move(children));
      return BlendTree::Make2D(Get<std::string>(n, "parameter", where, {}),
                               Get<std::string>(n, "parameterY", where, {}), std::move(children));
    } catch (const ArgumentException& e) {
      Fail(where + At(n), e.what());
    }
  }

  // A state or child with neither key gets an empty Motion, which is not an error here; with both
  // keys the choice would be ambiguous, so that is refused.
  Motion MotionOf(const YAML::Node& n, const std::string& where) {
    if (n["motion"] && n["blendTree"]) Fail(where + At(n), "give either motion or blendTree");
    if (n["motion"]) return Clip(n["motion"], where);
    if (n["blendTree"]) return Tree(n["blendTree"], where + ", blend tree");
    return {};
  }

  // Shared by state and any-state transitions. The caller has already checked the keys, since the
  // two kinds allow different ones, and has created the builder with its target.
  void Transition(const YAML::Node& t, AnimatorControllerBuilder::TransitionBuilder& tb, const std::string& where) {
    if (const YAML::Node conds = Sequence(t, "conditions", where)) {
      for (const auto& c : conds) {
        CheckMap(c, where + ", condition", {"parameter", "mode", "threshold"});
        const std::string param = Required(c, "parameter", where + ", condition");
        // A condition with only a parameter means "if", and its threshold is passed as 0.
        const std::string mode = Get<std::string>(c, "mode", where, "if");
        static const std::map<std::string, AnimatorConditionMode, std::less<>> kModes = {
            {"if", AnimatorConditionMode::If},           {"ifNot", AnimatorConditionMode::IfNot},
            {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
            {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};
        auto m = kModes.find(mode);
        if (m == kModes.end()) Fail(where + At(c["mode"]), "unknown condition mode '" + mode + "'");
        tb.When(param, m->second, GetFloat(c, "threshold", where, 0.0f));
      }
    }
    // ExitTime is called only when the key is given, so leaving it out differs from writing 1.
    // Duration and offset are passed each time, with 0 as the default.
    if (t["exitTime"]) tb.ExitTime(GetFloat(t, "exitTime", where, 1.0f));
    tb.Duration(GetFloat(t, "duration", where, 0.0f), Get<bool>(t, "fixedDuration", where, true));
    tb.Offset(GetFloat(t, "offset", where, 0.0f));
  }

  std::shared_ptr<const AnimatorController> Parse(const YAML::Node& root) {
    CheckMap(root, "animator controller", {"name", "parameters", "clips", "layers"});
    const std::string name = Get<std::string>(root, "name", "animator controller", {});
    const std::string who = "animator controller '" + name + "'";
    AnimatorControllerBuilder b(name);
    if (const YAML::Node params = Sequence(root, "parameters", who)) {
      for (const auto& p : params) {
        CheckMap(p, who + ", parameter", {"name", "type", "default"});
        const std::string pname = Required(p, "name", who + ", parameter");
        const std::string type = Required(p, "type", who + ", parameter '" + pname + "'");
        const std::string where = who + ", parameter '" + pname + "'";
        // The default is read as the declared type, so `default: 0.5` on an int parameter is an
        // error. A trigger passes none.
        if (type == "float") b.Float(pname, GetFloat(p, "default", where, 0.0f));
        else if (type == "int") b.Int(pname, Get<int>(p, "default", where, 0));
        else if (type == "bool") b.Bool(pname, Get<bool>(p, "default", where, false));
        else if (type == "trigger") b.Trigger(pname);
        else Fail(where + At(p["type"]), "type must be float, int, bool or trigger");
      }
    }
    if (const YAML::Node list = Sequence(root, "clips", who)) {
      for (const auto& c : list) {
        auto clip = ParseClip(c, who + ", clip");
        if (clip->name().empty()) Fail(who + At(c), "an inline clip needs a name");
        // emplace leaves an existing entry alone and reports it, so a repeated name fails here and
        // never replaces the earlier clip.
        if (!clips.emplace(clip->name(), clip).second) Fail(who + At(c), "clip '" + clip->name() + "' is given twice");
      }
    }
    if (const YAML::Node layers = Sequence(root, "layers", who)) {
      for (const auto& l : layers) {
        CheckMap(l, who + ", layer", {"name", "weight", "default", "states", "anyState"});
        const std::string lname = Required(l, "name", who + ", layer");
        const std::string lwhere = who + ", layer '" + lname + "'";
        auto& layer = b.Layer(lname);
        layer.Weight(GetFloat(l, "weight", lwhere, 1.0f));
        // Without the key, DefaultState is not called and the choice is left to the builder.
        if (l["default"]) layer.DefaultState(Required(l, "default", lwhere));
        if (const YAML::Node states = Sequence(l, "states", lwhere)) {
          for (const auto& s : states) {
            CheckMap(s, lwhere + ", state",
                     {"name", "tag", "speed", "motion", "blendTree", "behaviours", "transitions"});
            const std::string sname = Required(s, "name", lwhere + ", state");
            const std::string swhere = lwhere + ", state '" + sname + "'";
            auto& state = layer.State(sname);
            state.Tag(Get<std::string>(s, "tag", swhere, {}));
            state.Speed(GetFloat(s, "speed", swhere, 1.0f));
            state.Motion(MotionOf(s, swhere));
            if (const YAML::Node behaviours = Sequence(s, "behaviours", swhere)) {
              for (const auto& bh : behaviours) {
                CheckMap(bh, swhere + ", behaviour", {"type", "fields"});
                const std::string type = Required(bh, "type", swhere + ", behaviour");
                BehaviourFields fields;
                if (const YAML::Node f = bh["fields"]) {
                  if (!f.IsMap()) Fail(swhere + At(f), "behaviour fields must be a mapping");
                  for (const auto& kv : f) {
                    if (!kv.second.IsScalar()) Fail(swhere + At(kv.second), "behaviour fields are plain values");
                    // Values are kept as text whatever they look like, so 3 and true arrive as "3"
                    // and "true".
                    fields[kv.first.as<std::string>()] = kv.second.as<std::string>();
                  }
                }
                try {
                  // A type that the registry reports with MissingException becomes a format error
                  // with the line of the behaviour.
                  state.Behaviour(StateMachineBehaviourRegistry::Factory(type, std::move(fields)));
                } catch (const MissingException& e) {
                  Fail(swhere + At(bh), e.what());
                }
              }
            }
            if (const YAML::Node transitions = Sequence(s, "transitions", swhere)) {
              for (const auto& t : transitions) {
                CheckMap(t, swhere + ", transition",
                         {"to", "conditions", "exitTime", "duration", "fixedDuration", "offset"});
                const std::string to = Required(t, "to", swhere + ", transition");
                // The target is passed on by name and not looked up here.
                Transition(t, layer.Transition(sname, to), swhere + ", transition to '" + to + "'");
              }
            }
          }
        }
        if (const YAML::Node any = Sequence(l, "anyState", lwhere)) {
          for (const auto& t : any) {
            CheckMap(t, lwhere + ", any-state transition",
                     {"to", "conditions", "exitTime", "duration", "fixedDuration", "offset", "canTransitionToSelf"});
            const std::string to = Required(t, "to", lwhere + ", any-state transition");
            auto& tb = layer.AnyTransition(to);
            // This key belongs to any-state transitions alone; on a state's own transition
            // CheckMap refuses it.
            tb.CanTransitionToSelf(Get<bool>(t, "canTransitionToSelf", lwhere, false));
            Transition(t, tb, lwhere + ", any-state transition to '" + to + "'");
          }
        }
      }
    }
    // Build sees the controller as a whole, so there is no single node whose line could be added
    // to its message.
    try {
      return b.Build();
    } catch (const ArgumentException& e) {
      throw AnimationFormatException(e.what());
    }
  }
};

// An empty document loads without an exception, so it needs its own test. Syntax errors from
// yaml-cpp are rethrown with `what` in front.
YAML::Node Parse(std::string_view text, const char* what) {
  try {
    YAML::Node root = YAML::Load(std::string(text));
    if (!root || root.IsNull()) throw AnimationFormatException(std::string(what) + ": the document is empty");
    return root;
  } catch (const YAML::Exception& e) {
    throw AnimationFormatException(std::string(what) + ": " + e.what());
  }
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationYaml::LoadClip(std::string_view text) {
  YAML::Node root = Parse(text, "animation clip");
  // The helpers convert most bad values themselves; this catches what they let through, such as a
  // mapping used as a key, which cannot be read as a string.
  try {
    return ParseClip(root, "animation clip");
  } catch (const YAML::Exception& e) {
    throw AnimationFormatException(std::string("animation clip: ") + e.what());
  }
}

std::shared_ptr<const AnimatorController> AnimationYaml::LoadController(std::string_view text,
                                                                        const ClipResolver& clips) {
  return ReadController(Parse(text, "animator controller"), clips);
}

// Does the work for LoadController too. It repeats the test for an empty document because a caller
// may pass a node that did not come through Parse.
std::shared_ptr<const AnimatorController> AnimationYaml::ReadController(const YAML::Node& root,
                                                                        const ClipResolver& clips) {
  if (!root || root.IsNull()) throw AnimationFormatException("animator controller: the document is empty");
  // The parser keeps a pointer to `clips`, which is enough because it does not outlive this call.
  ControllerParser parser{{}, &clips};
  try {
    return parser.Parse(root);
  } catch (const YAML::Exception& e) {
    throw AnimationFormatException(std::string("animator controller: ") + e.what());
  }
}

}  // namespace engine
