// soundsynth: renders the game's sound cues and music loops.
//
//   soundsynth <output folder>
//
// Every cue is a few synthesized notes (sine, square, triangle, saw or
// noise, each with an attack, an exponential decay and a pitch sweep),
// mixed, normalised and encoded with libvorbisenc as "<folder>/<file>.ogg";
// the music loops are a few bars of bass, chords, melody and a soft hat. One
// loop ("music/level") is encoded with LAME as ".mp3". The output is the
// same on every run: noise comes from the game's own 15-bit generator with
// fixed seeds, and the encoders are given fixed stream numbers.

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Random.h"

namespace {

// Sample rate for the sound effects, which stay mono because `Cue::channels` defaults to 1.
constexpr int kEffectRate = 22050;
// Sample rate for the music loops; `MusicLoop` sets it together with two channels.
constexpr int kMusicRate = 44100;

// The order matters: the powerup catch cues cast `i % 4` to this enum, so they cycle through sine,
// square, triangle and saw and never reach noise.
enum class Wave { kSine, kSquare, kTriangle, kSaw, kNoise };

// One synthesized note. Its time fields are in seconds and its pitch fields in Hz. A note may run
// past the end of its cue, in which case `Render` cuts it off.
struct Note {
  double start;     // seconds
  double length;    // seconds, attack and decay included
  Wave wave;
  double from;      // Hz at the start
  double to;        // Hz at the end (exponential sweep)
  // Relative loudness inside the cue. The final mix is normalised afterwards, so only the ratios
  // between notes matter.
  double amplitude;
  double attack = 0.005;
  double decay = 6.0;  // e-folds per second after the attack
  int channel = -1;    // -1 both, 0 left, 1 right (music only)
};

struct Cue {
  std::string file;  // relative to the output folder, no extension
  double length;     // seconds
  std::vector<Note> notes;
  bool mp3 = false;
  int rate = kEffectRate;
  int channels = 1;
  unsigned seed = 1;
};

// `phase` counts whole cycles, and only its fractional part `x` picks the point in the cycle. Each
// wave returns a value in -1..1, except the square, which is held at ±0.6.
double Oscillator(Wave wave, double phase) {
  const double x = phase - std::floor(phase);
  switch (wave) {
    case Wave::kSine: return std::sin(2.0 * M_PI * x);
    case Wave::kSquare: return x < 0.5 ? 0.6 : -0.6;
    case Wave::kTriangle: return x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x;
    case Wave::kSaw: return 2.0 * x - 1.0;
    // The noise wave ignores `phase` and draws from the shared generator. A 15-bit value 0..32767
    // maps to -1.0..1.0, and each call advances the generator.
    case Wave::kNoise: return tesk::Random() / 16383.5 - 1.0;
  }
  return 0.0;
}

// Interleaved floats, normalised to a peak of 0.8.
std::vector<float> Render(const Cue& cue) {
  // Reseeding before every cue makes the noise of each cue repeatable whatever order the cues are
  // rendered in. Within a cue, noise notes draw from the same sequence one after another.
  tesk::SeedRandom(cue.seed);
  const int frames = static_cast<int>(cue.length * cue.rate);
  // The mix is interleaved: frame i, channel c lives at `i * channels + c`.
  std::vector<double> mix(static_cast<std::size_t>(frames) * cue.channels, 0.0);
  for (const Note& note : cue.notes) {
    const int first = static_cast<int>(note.start * cue.rate);
    const int count = static_cast<int>(note.length * cue.rate);
    double phase = 0.0;
    double noiseHold = 0.0;
    // Samples that would fall past the cue's end are dropped, so an overlong note is simply
    // truncated.
    for (int i = 0; i < count && first + i < frames; ++i) {
      const double t = static_cast<double>(i) / cue.rate;
      // `along` runs from 0 to 1 over the note and drives the pitch sweep.
      const double along = note.length > 0 ? t / note.length : 0.0;
      // The sweep is exponential. For example, a 1200→900 Hz note halfway through plays
      // 1200·(0.75)^0.5 ≈ 1039 Hz.
      const double hz = note.from * std::pow(note.to / note.from, along);
      // Pitch is integrated into `phase` rather than computed from `hz * t`, so a sweeping pitch
      // stays continuous.
      phase += hz / cue.rate;
      // The envelope rises linearly over `attack` seconds, then falls by e for every 1/decay
      // seconds. With decay 30, the level is about 5% of the peak 0.1 s after the attack.
      double envelope = t < note.attack ? t / note.attack : std::exp(-(t - note.attack) * note.decay);
      // A short fade at the very end, so that no note clicks off.
      const double tail = (note.length - t) / 0.01;
      // `tail` drops below 1 only in the note's last 10 ms, where it ramps the envelope down to 0.
      if (tail < 1.0) envelope *= std::max(0.0, tail);
      double sample;
      if (note.wave == Wave::kNoise) {
        // Noise pitched by holding each value for a period of `hz`.
        if (phase >= 1.0 || i == 0) {
          phase -= std::floor(phase);
          noiseHold = Oscillator(Wave::kNoise, 0.0);
        }
        sample = noiseHold;
      } else {
        sample = Oscillator(note.wave, phase);
      }
      const double value = sample * envelope * note.amplitude;
      for (int c = 0; c < cue.channels; ++c)
        if (note.channel < 0 || note.channel == c)
          mix[static_cast<std::size_t>(first + i) * cue.channels + c] += value;
    }
  }
  // Starting at 1e-9 keeps a silent cue from dividing by zero.
  double peak = 1e-9;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  std::vector<float> out(mix.size());
  // Every cue is scaled so that its loudest sample is ±0.8, whatever the note amplitudes add up
  // to.
  for (std::size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] / peak * 0.8);
  return out;
}

// `serial` becomes the Ogg stream number. `main` passes a running count so the output is
// repeatable.
std::string EncodeOgg(const std::vector<float>& pcm, int channels, int rate, int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Uses VBR quality 0.2 for mono and 0.3 for stereo.
  vorbis_encode_init_vbr(&info, channels, rate, channels == 1 ? 0.2f : 0.3f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  std::string out;
  ogg_page page;
  auto writePage = [&out](const ogg_page& p) {
    out.append(reinterpret_cast<const char*>(p.header), p.header_len);
    out.append(reinterpret_cast<const char*>(p.body), p.body_len);
  };
  ogg_packet header, headerComment, headerCode;
  // The three Vorbis header packets come first. Flushing them right away puts them on their own
  // pages before any audio page.
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  while (ogg_stream_flush(&stream, &page)) writePage(page);
  // Pulls every finished block out of the analyser, encodes it, and writes each page that has
  // filled. This must run after each `vorbis_analysis_wrote`.
  auto drain = [&] {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) writePage(page);
      }
    }
  };
  const int frames = static_cast<int>(pcm.size() / channels);
  // The deinterleaved PCM is fed in chunks of at most 1024 frames. For example, 2500 frames go in
  // as 1024, 1024 and 452.
  for (int start = 0; start < frames; start += 1024) {
    const int n = std::min(1024, frames - start);
    float** buffer = vorbis_analysis_buffer(&dsp, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        buffer[c][i] = pcm[static_cast<std::size_t>(start + i) * channels + c];
    vorbis_analysis_wrote(&dsp, n);
    drain();
  }
  // Writing zero frames marks the end of the stream, so the final drain emits the last packets.
  // The flush afterwards writes the last partial page.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) writePage(page);
  // Frees the encoder state in the reverse order of initialisation.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::string EncodeMp3(const std::vector<float>& pcm, int channels, int rate) {
  // Encodes at a constant 96 kbit/s, with the output rate equal to the input rate so no resampling
  // happens.
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_brate(lame, 96);
  lame_set_quality(lame, 5);
  // Leaves out the VBR info tag frame, which a constant-rate loop does not need.
  lame_set_bWriteVbrTag(lame, 0);
  lame_init_params(lame);
  const int frames = static_cast<int>(pcm.size() / channels);
  // LAME takes separate left and right buffers. A mono cue copies the left samples into the right
  // buffer.
  std::vector<float> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    left[i] = pcm[static_cast<std::size_t>(i) * channels];
    right[i] = channels > 1 ? pcm[static_cast<std::size_t>(i) * channels + 1] : left[i];
  }
  // The output buffer is sized at 5/4 of the frame count plus 7200 bytes. Both the encode call and
  // the flush reuse it.
  std::vector<unsigned char> buffer(static_cast<std::size_t>(frames) * 5 / 4 + 7200);
  std::string out;
  int n = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), frames, buffer.data(),
                                        static_cast<int>(buffer.size()));
  if (n > 0) out.append(reinterpret_cast<const char*>(buffer.data()), n);
  // Flushing emits the frames LAME still holds. Each call appends only when it reports a positive
  // byte count.
  n = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
  if (n > 0) out.append(reinterpret_cast<const char*>(buffer.data()), n);
  lame_close(lame);
  return out;
}

// ---------------------------------------------------------------- the cues

double Semitones(double hz, double steps) { return hz * std::pow(2.0, steps / 12.0); }

// Builds a one-note cue at full amplitude with a 3 ms attack. The cue lasts exactly as long as the
// note.
Cue Blip(const std::string& file, Wave wave, double from, double to, double length, double decay) {
  return Cue{file, length, {Note{0.0, length, wave, from, to, 1.0, 0.003, decay}}};
}

// A rising or falling run of short notes.
Cue Arpeggio(const std::string& file, Wave wave, double base, std::vector<double> steps,
             double spacing, double noteLength) {
  // The cue is long enough for the last note to finish. MatchOne, for example, lasts 0.06·3 + 0.15
  // = 0.33 s, and its last note runs from 0.12 to 0.27 s.
  Cue cue{file, spacing * steps.size() + noteLength, {}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const double hz = Semitones(base, steps[i]);
    cue.notes.push_back(Note{spacing * i, noteLength, wave, hz, hz, 0.8, 0.004, 5.0});
  }
  return cue;
}

Cue Burst(const std::string& file, double pitch, double length, double toneHz) {
  // Decay `5 / length` makes every burst fall to about e^-5 (under 1%) by its end, whatever its
  // length. An optional sine, pitched down an octave over the burst, is added when `toneHz` is
  // positive.
  Cue cue{file, length, {Note{0.0, length, Wave::kNoise, pitch, pitch * 0.3, 1.0, 0.002, 5.0 / length}}};
  if (toneHz > 0) cue.notes.push_back(Note{0.0, length, Wave::kSine, toneHz, toneHz * 0.5, 0.6, 0.002, 4.0 / length});
  return cue;
}

std::vector<Cue> EffectCues() {
  std::vector<Cue> cues;
  // Balls: two looks of the set, each with its own ring.
  for (const auto& [postfix, ring] : {std::pair<std::string, double>{"", 1.0}, {"_glass", 2.2}}) {
    // `ring` scales the pitches, so the "_glass" set sounds 2.2 times higher than the plain set.
    Cue hit = Blip("effects/CollideSpheresShotHit" + postfix, Wave::kSine, 1200 * ring, 900 * ring, 0.12, 30);
    hit.notes.push_back(Note{0.0, 0.05, Wave::kNoise, 6000, 3000, 0.4, 0.001, 60});
    cues.push_back(hit);
    Cue miss = Blip("effects/CollideSpheresShotMissed" + postfix, Wave::kTriangle, 500 * ring, 380 * ring, 0.15, 25);
    miss.notes.push_back(Note{0.0, 0.06, Wave::kNoise, 2500, 1500, 0.5, 0.001, 50});
    cues.push_back(miss);
    Cue path = Blip("effects/CollideSpheresPath" + postfix, Wave::kSine, 700 * ring, 650 * ring, 0.1, 35);
    cues.push_back(path);
    // A rolling rumble; loops seamlessly (every note ends inside the loop).
    Cue roll{"effects/SpheresRoll" + postfix, 1.0, {}};
    for (int i = 0; i < 8; ++i)
      roll.notes.push_back(Note{i * 0.125, 0.12, Wave::kNoise, 180 * ring + 20 * (i % 3), 150 * ring, 0.5, 0.02, 8});
    roll.seed = 7;
    cues.push_back(roll);
  }
  // Runs of three to seven balls: higher and brighter with the count.
  for (int n = 1; n <= 5; ++n) {
    // For n = 1..5, the burst starts at 3600..6000 Hz and lasts 0.3..0.5 s.
    Cue collapse = Burst("effects/Collapse" + std::to_string(n), 3000 + 600 * n, 0.25 + 0.05 * n, 0);
    for (int k = 0; k < n + 1; ++k) {
      // Adds n + 1 tones rising 4 semitones apart, 30 ms apart, starting n semitones above 660 Hz.
      // For n = 2 they sit at 2, 6 and 10 semitones.
      const double hz = Semitones(660, 4.0 * k + n);
      collapse.notes.push_back(Note{0.03 * k, 0.2, Wave::kSine, hz, hz, 0.5, 0.003, 12});
    }
    collapse.seed = 10 + n;
    cues.push_back(collapse);
  }
  cues.push_back(Burst("effects/CollapseScarab", 900, 0.5, 160));
  cues.push_back(Burst("effects/CollapseBonusScarab", 1400, 0.7, 240));
  cues.push_back(Burst("effects/SpawnForceBall", 450, 0.35, 110));
  cues.push_back(Burst("effects/CollapseFireball", 600, 0.8, 90));
  cues.push_back(Burst("effects/CollapseColorReplacer", 5000, 0.4, 1300));
  cues.push_back(Burst("effects/CollapseColorCloud", 2000, 0.6, 520));
  // Danger: a two-beat heart, one second per loop.
  cues.push_back(Cue{"effects/WarningHeartbeat", 1.0,
                     {Note{0.0, 0.18, Wave::kSine, 70, 55, 1.0, 0.005, 18},
                      Note{0.22, 0.2, Wave::kSine, 62, 50, 0.8, 0.005, 16}}});
  cues.push_back(Arpeggio("effects/MatchOne", Wave::kTriangle, 523.25, {0, 4, 7}, 0.06, 0.15));
  cues.push_back(Arpeggio("effects/MatchTwo", Wave::kTriangle, 587.33, {0, 4, 7, 12}, 0.06, 0.15));
  cues.push_back(Arpeggio("effects/MatchThree", Wave::kTriangle, 659.25, {0, 4, 7, 12, 16}, 0.06, 0.18));
  cues.push_back(Arpeggio("effects/LevelComplete", Wave::kSquare, 392, {0, 4, 7, 12, 7, 12, 16, 19}, 0.12, 0.35));
  cues.push_back(Arpeggio("effects/LevelFail", Wave::kSaw, 330, {0, -1, -3, -5, -8, -12}, 0.18, 0.4));
  cues.push_back(Cue{"effects/LevelEndingFader", 2.0,
                     {Note{0.0, 2.0, Wave::kSine, 220, 110, 0.5, 0.5, 0.8},
                      Note{0.0, 2.0, Wave::kNoise, 800, 300, 0.15, 0.5, 1.0}}});
  // Fanfares of praise.
  cues.push_back(Arpeggio("effects/NEF_AMAZING", Wave::kSquare, 440, {0, 4, 7, 12, 16, 19, 24}, 0.08, 0.3));
  cues.push_back(Arpeggio("effects/NEF_WELLDONE", Wave::kTriangle, 392, {0, 7, 12}, 0.12, 0.3));
  cues.push_back(Arpeggio("effects/NEF_EXCELLENT", Wave::kTriangle, 440, {0, 5, 9, 12, 17}, 0.09, 0.3));
  cues.push_back(Arpeggio("effects/NEF_WONBATTLE", Wave::kSaw, 349.23, {0, 4, 7, 4, 12}, 0.12, 0.3));
  cues.push_back(Arpeggio("effects/NEF_SOLVEPUZZLE", Wave::kSine, 523.25, {0, 2, 4, 7, 9, 12}, 0.08, 0.25));
  cues.push_back(Arpeggio("effects/NEF_LEVELCOMPLETE", Wave::kSquare, 349.23, {0, 4, 7, 12, 16}, 0.1, 0.35));
  // Menus.
  cues.push_back(Blip("effects/ButtonClick", Wave::kSquare, 1800, 1500, 0.05, 70));
  // Track and map objects.
  cues.push_back(Blip("effects/TrainSpawn", Wave::kSaw, 120, 260, 0.6, 4));
  cues.push_back(Arpeggio("effects/GoldenScarabSpawn", Wave::kSine, 880, {0, 7, 12, 19}, 0.05, 0.2));
  cues.push_back(Arpeggio("effects/ShootableArtifactSpawn", Wave::kSine, 660, {0, 5, 10, 15}, 0.05, 0.2));
  cues.push_back(Burst("effects/GoldenScarabExplode", 2500, 0.6, 440));
  cues.push_back(Blip("effects/ReflectorSpawn", Wave::kTriangle, 300, 900, 0.3, 6));
  cues.push_back(Blip("effects/ReflectorBounce", Wave::kSine, 1500, 2200, 0.12, 25));
  cues.push_back(Blip("effects/reflector_bound", Wave::kTriangle, 1100, 1700, 0.12, 25));
  Cue scorpion{"effects/ScorpionMove", 0.5, {}};
  for (int i = 0; i < 4; ++i)
    scorpion.notes.push_back(Note{i * 0.125, 0.06, Wave::kNoise, 3500, 2500, 0.6, 0.002, 40});
  scorpion.seed = 31;
  cues.push_back(scorpion);
  cues.push_back(Blip("effects/OnslaughtJarForm", Wave::kTriangle, 200, 500, 0.35, 6));
  cues.push_back(Burst("effects/OnslaughtJarBreak", 3200, 0.35, 0));
  // The shooter.
  cues.push_back(Blip("effects/ShooterReload", Wave::kSquare, 600, 900, 0.08, 40));
  cues.push_back(Blip("effects/ShooterSwap", Wave::kTriangle, 900, 600, 0.1, 30));
  cues.push_back(Blip("effects/LaunchSphere", Wave::kNoise, 4000, 1200, 0.12, 25));
  cues.push_back(Blip("effects/LaunchWild", Wave::kSine, 700, 1600, 0.2, 12));
  cues.push_back(Burst("effects/LaunchFireball", 1500, 0.3, 200));
  cues.push_back(Blip("effects/LaunchColorCloud", Wave::kNoise, 1500, 600, 0.3, 8));
  cues.push_back(Blip("effects/LaunchLightning", Wave::kSaw, 2000, 200, 0.25, 10));
  cues.push_back(Blip("effects/LaunchColorReplacer", Wave::kSquare, 1000, 2000, 0.2, 12));
  // Catchables and powerups.
  cues.push_back(Blip("effects/SpawnPowerup", Wave::kSine, 400, 1200, 0.25, 8));
  cues.push_back(Arpeggio("effects/SpawnCoin", Wave::kSine, 1318.5, {0, 7}, 0.05, 0.12));
  cues.push_back(Arpeggio("effects/CatchCoin", Wave::kSine, 1568, {0, 5, 12}, 0.04, 0.15));
  cues.push_back(Arpeggio("effects/CatchTreasure", Wave::kTriangle, 1046.5, {0, 4, 7, 12}, 0.05, 0.2));
  const char* powerups[] = {"Reverse", "Slow", "Stop", "Wild", "ColorBomb", "ColorSort",
                            "Fireball", "ColorCloud", "SpeedShot", "Lightning", "MatchHighlighter",
                            "Net", "Scorpion", "ColorReplacer", "Sandstorm", "TrainBlocker"};
  for (int i = 0; i < 16; ++i) {
    // Each powerup starts one semitone higher than the previous one. Index 4, for example, starts
    // at 330·2^(4/12) ≈ 415.8 Hz on a sine, with steps {0, 4, 11}.
    const double base = Semitones(330, i);
    const Wave wave = static_cast<Wave>(i % 4);
    cues.push_back(Arpeggio(std::string("effects/CatchPowerup") + powerups[i], wave, base,
                            {0, 3.0 + i % 3, 7.0 + i % 5}, 0.05, 0.18));
  }
  Cue net{"effects/NetPowerupActive", 1.0, {}};
  // Four tones 0.25 s apart alternate between 660 and 715 Hz. The last one ends at 0.95 s, inside
  // the 1 s loop.
  for (int i = 0; i < 4; ++i)
    net.notes.push_back(Note{i * 0.25, 0.2, Wave::kSine, 660.0 + 55 * (i % 2), 660.0 + 55 * (i % 2), 0.4, 0.05, 6});
  cues.push_back(net);
  cues.push_back(Blip("effects/TimerBell", Wave::kSine, 1760, 1760, 0.5, 7));
  // The adventure map.
  cues.push_back(Arpeggio("effects/PyramidStageGrow", Wave::kTriangle, 220, {0, 5, 7, 12}, 0.1, 0.3));
  cues.push_back(Blip("effects/RevealThief", Wave::kSaw, 300, 150, 0.5, 5));
  cues.push_back(Blip("effects/ArtifactPieceLocked", Wave::kSquare, 500, 500, 0.15, 20));
  cues.push_back(Arpeggio("effects/ArtifactPieceRecovered", Wave::kSine, 523.25, {0, 4, 7, 11, 12}, 0.1, 0.4));
  cues.push_back(Blip("effects/ScryerResonate", Wave::kSine, 440, 455, 0.8, 3));
  cues.push_back(Arpeggio("effects/MapHelp", Wave::kSine, 659.25, {0, 7}, 0.08, 0.25));
  // Offsets each seed by 101 times the cue's index so that no two cues share a noise sequence. The
  // plain roll (index 3, seed 7) becomes 310, and Collapse1 (index 8, seed 11) becomes 819.
  for (std::size_t i = 0; i < cues.size(); ++i) cues[i].seed += static_cast<unsigned>(i) * 101u;
  return cues;
}

// A loop of `bars` bars of four beats: bass on every beat, a chord per bar,
// a melody over it and a soft hat on the off-beats. Every note ends inside
// the loop, so it repeats without a seam.
Cue MusicLoop(const std::string& file, double bpm, double root, std::vector<std::vector<double>> chords,
              std::vector<double> melody, Wave lead, unsigned seed) {
  // One beat lasts 60/bpm seconds. Each entry of `chords` is one bar, and `chords[bar][0]` is its
  // root offset.
  const double beat = 60.0 / bpm;
  const int bars = static_cast<int>(chords.size());
  Cue cue{file, bars * 4 * beat, {}};
  cue.rate = kMusicRate;
  cue.channels = 2;
  cue.seed = seed;
  for (int bar = 0; bar < bars; ++bar) {
    const double barStart = bar * 4 * beat;
    const std::vector<double>& chord = chords[bar];
    for (int b = 0; b < 4; ++b) {
      // The bass plays an octave below `root`. On the third beat it rises a fifth (7 semitones).
      const double bass = Semitones(root / 2, chord[0] + (b == 2 ? 7 : 0));
      cue.notes.push_back(Note{barStart + b * beat, beat * 0.9, Wave::kTriangle, bass, bass, 0.5, 0.01, 3});
      // The hat sits on each off-beat, alternating left (b even) and right (b odd).
      cue.notes.push_back(Note{barStart + b * beat + beat / 2, beat * 0.2, Wave::kNoise, 8000, 6000, 0.06, 0.002, 30, b % 2});
    }
    for (std::size_t k = 0; k < chord.size(); ++k) {
      const double hz = Semitones(root, chord[k]);
      // Chord tones alternate between the left and right channels. Each lasts 95% of the bar so it
      // ends before the next bar begins.
      cue.notes.push_back(Note{barStart, 4 * beat * 0.95, Wave::kSine, hz, hz, 0.18, 0.3, 0.6, static_cast<int>(k % 2)});
    }
  }
  // The melody notes are spread evenly over the whole loop. For "music/menu", 4 bars at 84 bpm
  // last 11.43 s, so 16 notes get 0.714 s each, one beat apiece.
  const double step = cue.length / melody.size();
  for (std::size_t i = 0; i < melody.size(); ++i) {
    // Any value below -50, such as `rest` (-99), is skipped but still takes up its time slot.
    if (melody[i] < -50) continue;  // a rest
    // The melody plays an octave above `root`.
    const double hz = Semitones(root * 2, melody[i]);
    cue.notes.push_back(Note{step * i, step * 0.9, lead, hz, hz, 0.22, 0.02, 2.5});
  }
  return cue;
}

std::vector<Cue> MusicCues() {
  // The sentinel that `MusicLoop` treats as a rest.
  const double rest = -99;
  std::vector<Cue> cues;
  // A calm menu theme in A minor.
  cues.push_back(MusicLoop("music/menu", 84, 220.0, {{0, 3, 7}, {-4, 0, 3}, {-7, -3, 0}, {-5, -1, 2}},
                           {0, 3, 7, 5, 3, rest, 0, 2, 3, 2, 0, -2, 0, rest, -5, rest}, Wave::kSine, 101));
  // The level theme: a little brighter, encoded as ".mp3".
  Cue level = MusicLoop("music/level", 100, 196.0, {{0, 4, 7}, {5, 9, 12}, {-3, 0, 4}, {7, 11, 14}},
                        {0, 4, 7, 9, 7, 4, 5, 7, 9, 12, 9, 7, 4, 2, 0, rest}, Wave::kTriangle, 202);
  // Only this loop goes through `EncodeMp3`, and in `main` it takes no Ogg serial number.
  level.mp3 = true;
  cues.push_back(level);
  // Danger: fast and low.
  cues.push_back(MusicLoop("music/danger", 132, 146.83, {{0, 3, 6}, {0, 3, 6}, {1, 4, 7}, {-1, 3, 6}},
                           {0, 1, 0, rest, 3, 1, 0, rest, 6, 5, 3, 1, 0, rest, -1, rest}, Wave::kSquare, 303));
  return cues;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // Creates the "effects/" or "music/" subfolder under the output folder before opening the file.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Returns false if the file could not be opened or the write failed.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 on a usage error and 1 on a write failure.
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundsynth <output folder>\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::vector<Cue> cues = EffectCues();
  // The music is appended after the effects, so the effects take the lower Ogg serial numbers.
  for (Cue& music : MusicCues()) cues.push_back(std::move(music));
  // The serial number advances only for Ogg cues, so the numbers stay consecutive across them.
  int serial = 1;
  for (const Cue& cue : cues) {
    const std::vector<float> pcm = Render(cue);
    const std::string bytes = cue.mp3 ? EncodeMp3(pcm, cue.channels, cue.rate)
                                      : EncodeOgg(pcm, cue.channels, cue.rate, serial++);
    const std::filesystem::path path = folder / (cue.file + (cue.mp3 ? ".mp3" : ".ogg"));
    if (!WriteFile(path, bytes)) {
      std::fprintf(stderr, "soundsynth: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
