/*
 * Turns the program's arguments into a HostOptions, and the same table of flags into the help
 * text. Each flag is a row holding its name, its value's placeholder, its help and a function that
 * checks the value and stores it. ParseOptions looks up each argument in that table and stops at
 * the first error; OptionLines prints the table in row order. A new flag therefore needs one new
 * row, plus a field to hold its value.
 */
#include "engine/host/options.h"

#include <charconv>
#include <functional>

namespace engine::host {

namespace {

struct Flag {
  const char* name;
  // Also decides whether ParseOptions takes the next argument as the value.
  const char* value;  // nullptr: takes no value
  const char* help;
  std::function<std::string(HostOptions&, const std::string&)> apply;  // returns an error
};

// Accepts only text that is a decimal number from end to end: "1.5" stops at the point and fails,
// as do empty text, a leading space or plus sign, and a number too large for a long. On failure
// `out` keeps its value.
bool ParseLong(const std::string& text, long& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

const std::vector<Flag>& Flags() {
  // Built on the first call and kept until the program ends, so pointers to its rows stay valid.
  static const std::vector<Flag> flags = {
      {"--headless", nullptr, "run without a window, on an EGL context with no display",
       [](HostOptions& o, const std::string&) {
         o.headless = true;
         return std::string();
       }},
      {"--frames", "N", "with --headless: run N frames, then exit",
       [](HostOptions& o, const std::string& v) {
         long n = 0;
         // A minus sign parses, so the range needs its own check; 0 is accepted.
         if (!ParseLong(v, n) || n < 0) return std::string("--frames takes a count of frames, not '" + v + "'");
         o.frames = n;
         return std::string();
       }},
      {"--data-dir", "DIR", "folder for the database and the user's files",
       [](HostOptions& o, const std::string& v) {
         // An empty value is accepted and means the same as leaving the flag out: the default
         // folder.
         o.dataDir = v;
         return std::string();
       }},
      {"--cache-dir", "DIR", "folder for caches and the start-up trace",
       [](HostOptions& o, const std::string& v) {
         o.cacheDir = v;
         return std::string();
       }},
      {"--screenshot", "FILE.png", "with --headless: write the screen after the last frame as a PNG",
       [](HostOptions& o, const std::string& v) {
         if (v.empty()) return std::string("--screenshot needs a file name");
         o.screenshot = v;
         return std::string();
       }},
      {"--size", "WxH", "screen size in pixels (default 1280x800)",
       [](HostOptions& o, const std::string& v) {
         auto x = v.find('x');
         long w = 0, h = 0;
         // Splits at the first x, so in "800x480x2" the height text is "480x2" and is refused.
         // Both sides must lie in 16..16384, which also keeps the casts to int below exact.
         if (x == std::string::npos || !ParseLong(v.substr(0, x), w) || !ParseLong(v.substr(x + 1), h) || w < 16 ||
             h < 16 || w > 16384 || h > 16384) {
           return std::string("--size takes WIDTHxHEIGHT, for example 1280x800, not '" + v + "'");
         }
         o.width = static_cast<int>(w);
         o.height = static_cast<int>(h);
         return std::string();
       }},
      {"--dpi", "N", "screen density in dots per inch (default 160)",
       [](HostOptions& o, const std::string& v) {
         long n = 0;
         if (!ParseLong(v, n) || n < 0 || n > 2000) return std::string("--dpi takes a whole number, not '" + v + "'");
         o.dpi = static_cast<int>(n);
         return std::string();
       }},
      {"--input", "FILE", "play the input script FILE as touches, mouse and keys",
       [](HostOptions& o, const std::string& v) {
         if (v.empty()) return std::string("--input takes the path of an input script");
         o.inputFile = v;
         return std::string();
       }},
      {"--mic", "FILE.wav", "use FILE.wav as the microphone's voice instead of a device",
       [](HostOptions& o, const std::string& v) {
         if (v.empty()) return std::string("--mic takes the path of a sound file");
         o.micFile = v;
         return std::string();
       }},
      {"--camera", "FILE|none", "show the picture or video FILE (looped) as the camera; none: no camera",
       [](HostOptions& o, const std::string& v) {
         if (v.empty()) return std::string("--camera takes the path of a picture or video, or none");
         o.cameraFile = v;
         return std::string();
       }},
      {"--scene", "NAME", "open the screen NAME on its own; the app starts up first, then shows it",
       [](HostOptions& o, const std::string& v) {
         // Empty means the normal boot in HostOptions, so "--scene=" is refused rather than taken
         // as if the flag were absent.
         if (v.empty()) return std::string("--scene takes the name of a screen");
         o.scene = v;
         return std::string();
       }},
      {"--gallery", "DIR", "serve the shared items listed in DIR/index.tsv as the gallery",
       [](HostOptions& o, const std::string& v) {
         if (v.empty()) return std::string("--gallery takes the path of a gallery folder");
         o.galleryDir = v;
         return std::string();
       }},
      {"--help", nullptr, "show this list",
       [](HostOptions& o, const std::string&) {
         // Parsing goes on after this, so a bad argument later in the line is still an error.
         o.help = true;
         return std::string();
       }},
  };
  return flags;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool inlineValue = false;
    // Only an argument that starts with "--" is split, and at its first '=':
    // "--cache-dir=/tmp/a=b" gives the value "/tmp/a=b".
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    const Flag* flag = nullptr;
    for (auto& f : Flags()) {
      if (arg == f.name) flag = &f;
    }
    if (!flag) {
      // Quotes the argument as typed, with any "=value" part.
      result.error = "unknown option '" + args[i] + "' (see --help)";
      return result;
    }
    // An empty inline value such as "--frames=" counts as given, so the next argument is not
    // consumed.
    if (flag->value && !inlineValue) {
      if (i + 1 >= args.size()) {
        result.error = std::string(flag->name) + " needs a value: " + flag->value;
        return result;
      }
      // Takes the next argument whatever it looks like, so "--frames -1" reaches the flag's own
      // check instead of failing as an unknown option.
      value = args[++i];
    } else if (!flag->value && inlineValue) {
      result.error = std::string(flag->name) + " takes no value";
      return result;
    }
    // A repeated flag overwrites the earlier value. After an error the options hold what was read
    // up to that point.
    result.error = flag->apply(result.options, value);
    if (!result.error.empty()) return result;
  }
  return result;
}

std::string OptionLines() {
  std::string text;
  for (auto& f : Flags()) {
    std::string left = std::string("  ") + f.name + (f.value ? std::string(" ") + f.value : "");
    // Pads only: resizing a longer text would cut it. "  --screenshot FILE.png" has 23 characters,
    // so its help starts one column further right than the others.
    if (left.size() < 22) left.resize(22, ' ');
    text += left + " " + f.help + "\n";
  }
  return text;
}

std::string HelpText() {
  return "usage: skitmaster [options]\n\nMake cartoons: pick a story, a setting and a cast, act it out and export it.\n\n" +
         OptionLines();
}

}  // namespace engine::host
