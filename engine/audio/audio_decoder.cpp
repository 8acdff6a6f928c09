// Decoding of sound files through FFmpeg: any container and codec it reads,
// converted to interleaved float with libswresample.
#include <algorithm>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/exception.h"
#include "engine/media/av.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace engine {

// Opens the file, picks its best sound stream, and runs each packet through decoder and resampler,
// appending to one vector. Any throw on the way releases the FFmpeg objects through their owning
// wrappers.
DecodedAudio DecodeAudioFile(const std::string& path, int channels, int frequency) {
  // Only builds the exception; each caller throws it, so the compiler can see that control ends
  // there.
  auto fail = [&](const std::string& why) { return Exception("could not read the sound file '" + path + "': " + why); };

  media::InputFormat format;
  if (int rc = media::OpenInput(path, format); rc < 0) throw fail(media::AvErrorText(rc));
  const AVCodec* codec = nullptr;
  int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) throw fail("it holds no sound that can be decoded");

  media::CodecContext decoder = media::NewCodecContext(codec);
  if (int rc = avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar); rc < 0) {
    throw fail(media::AvErrorText(rc));
  }
  if (int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0) throw fail(media::AvErrorText(rc));

  int inChannels = decoder->ch_layout.nb_channels;
  int inRate = decoder->sample_rate;
  if (inChannels < 1 || inRate < 1) throw fail("the sound has no channels or no sample rate");
  // Some files give a channel count but no speaker order. The resampler needs a definite layout to
  // mix from, so the usual one for that count is put in, such as stereo for 2.
  if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_uninit(&decoder->ch_layout);
    av_channel_layout_default(&decoder->ch_layout, inChannels);
  }

  DecodedAudio out;
  // The cap matches the 8 channels an AudioClip accepts: a 16-channel file is mixed down to 8. A
  // count asked for by the caller is used as it is.
  out.channels = channels > 0 ? channels : std::min(inChannels, 8);
  out.frequency = frequency > 0 ? frequency : inRate;

  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, out.channels);
  SwrContext* rawSwr = nullptr;
  // AV_SAMPLE_FMT_FLT is the packed float format, with all channels in one plane, which is the
  // interleaved order the result promises.
  int rc = swr_alloc_set_opts2(&rawSwr, &outLayout, AV_SAMPLE_FMT_FLT, out.frequency, &decoder->ch_layout,
                               decoder->sample_fmt, inRate, 0, nullptr);
  av_channel_layout_uninit(&outLayout);
  media::Resampler swr(rawSwr);
  if (rc < 0 || !swr) throw fail("cannot convert its samples: " + media::AvErrorText(rc));
  if (rc = swr_init(swr.get()); rc < 0) throw fail("cannot convert its samples: " + media::AvErrorText(rc));

  media::Packet packet = media::NewPacket();
  media::Frame frame = media::NewFrame();

  auto convert = [&](const uint8_t** in, int inCount) {
    // An upper bound, which includes samples the resampler still holds. The vector grows by this
    // much and is then cut to what was made: with room for 1200 stereo frames and 1114 made, it
    // grows by 2400 values and keeps 2228.
    int room = swr_get_out_samples(swr.get(), inCount);
    if (room <= 0) return;
    std::size_t at = out.samples.size();
    out.samples.resize(at + static_cast<std::size_t>(room) * out.channels);
    // Taken after the resize, which may have moved the storage.
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.samples.data() + at);
    int made = swr_convert(swr.get(), &dst, room, in, inCount);
    if (made < 0) throw fail("cannot convert its samples: " + media::AvErrorText(made));
    out.samples.resize(at + static_cast<std::size_t>(made) * out.channels);
  };
  auto drain = [&]() {
    for (;;) {
      int r = avcodec_receive_frame(decoder.get(), frame.get());
      // EAGAIN means the decoder wants another packet; EOF means it has been emptied after the
      // flush. Both are normal ends of this loop.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      // A damaged packet (the last one of a file cut short, say) loses its
      // few samples; the ones before it stay.
      if (r == AVERROR_INVALIDDATA) return;
      if (r < 0) throw fail(media::AvErrorText(r));
      convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
      av_frame_unref(frame.get());
    }
  };

  while ((rc = av_read_frame(format.get(), packet.get())) >= 0) {
    // A sound file may hold other streams, such as a cover picture; their packets are released
    // unread.
    if (packet->stream_index == stream) {
      int sent = avcodec_send_packet(decoder.get(), packet.get());
      // The decoder keeps its own reference to what it needs, and the packet must be blank before
      // the next read fills it.
      av_packet_unref(packet.get());
      // A damaged packet loses its few samples, not the whole sound.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) throw fail(media::AvErrorText(sent));
      // One packet may yield several frames or none, so the decoder is emptied after each one;
      // otherwise it could refuse the next packet with EAGAIN.
      drain();
    } else {
      av_packet_unref(packet.get());
    }
  }
  // The loop ends on any negative code, and only the end of the file counts as success.
  if (rc != AVERROR_EOF) throw fail(media::AvErrorText(rc));
  // A null packet makes the decoder give up the frames it has held back. The resampler is flushed
  // after that, with null input, because those last frames pass through it too; in another order
  // the end of the sound would be lost.
  avcodec_send_packet(decoder.get(), nullptr);
  drain();
  convert(nullptr, 0);
  // The repeated growth leaves spare capacity, which would otherwise stay allocated as long as the
  // samples do.
  out.samples.shrink_to_fit();
  return out;
}

}  // namespace engine
