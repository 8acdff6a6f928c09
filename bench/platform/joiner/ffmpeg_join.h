#pragma once
// The joiner's work as one ffmpeg command line, for benchmarks that time the
// joiner beside it: the clips concatenated by stream copy (they come from
// one MP4 writer), each clip's voice made stereo, padded and cut to its
// clip (silence for a clip without one), its music looped and cut under
// it, the two summed, the segments one after another, encoded once as
// AAC-LC 128 kb/s 44.1 kHz stereo, the index in front.
#include <fstream>
#include <string>
#include <vector>

#include "platform/joiner/video_joiner.h"

namespace bench {

// `seconds[i]` is the length of clip i; `listFile` is written with the
// concat list.
inline std::string FfmpegJoinCommand(const std::vector<platform::joiner::JoinInput>& clips,
                                     const std::vector<double>& seconds, const std::string& listFile,
                                     const std::string& out) {
  {
    std::ofstream f(listFile);
    for (const auto& c : clips) f << "file '" << c.videoPath << "'\n";
  }
  std::string inputs = " -f concat -safe 0 -i '" + listFile + "'";
  int next = 1;
  std::string graph, segments;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const std::string n = std::to_string(i), d = std::to_string(seconds[i]);
    if (!clips[i].micPath.empty()) {
      inputs += " -i '" + clips[i].micPath + "'";
      graph += "[" + std::to_string(next++) +
               ":a]aresample=44100,aformat=sample_fmts=fltp:channel_layouts=stereo,apad,atrim=end=" + d + "[v" + n +
               "];";
    } else {
      graph += "anullsrc=r=44100:cl=stereo,atrim=end=" + d + ",aformat=sample_fmts=fltp[v" + n + "];";
    }
    if (!clips[i].musicPath.empty()) {
      inputs += " -stream_loop -1 -i '" + clips[i].musicPath + "'";
      graph += "[" + std::to_string(next++) + ":a]aresample=44100,aformat=sample_fmts=fltp:channel_layouts=stereo,atrim=end=" +
               d + "[m" + n + "];";
      graph += "[v" + n + "][m" + n + "]amix=inputs=2:duration=first:normalize=0[s" + n + "];";
      segments += "[s" + n + "]";
    } else {
      segments += "[v" + n + "]";
    }
  }
  graph += segments + "concat=n=" + std::to_string(clips.size()) + ":v=0:a=1[a]";
  return "ffmpeg -v error -y" + inputs + " -filter_complex '" + graph +
         "' -map 0:v -map '[a]' -c:v copy -c:a aac -b:a 128k -ar 44100 -ac 2 -movflags +faststart '" + out + "'";
}

}  // namespace bench
