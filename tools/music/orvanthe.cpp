// Synthesises the demo's music track, and the short test tracks of the sound
// system, into 16-bit WAV files. Deterministic: the same samples every run.
//
//   orvanthe track <out.wav>   "Orvanthe": 64 s, 120 beats a minute, A minor,
//                              44.1 kHz stereo, made to loop: every note, echo
//                              and release that runs past the end goes on at
//                              the start.
//   orvanthe stereo <out.wav>  1 s, 44.1 kHz stereo: a different tone left and
//                              right, loud from the first sample.
//   orvanthe mono <out.wav>    1 s, 32 kHz mono.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// A stereo buffer that wraps around: what is written past the end lands at
// the start, so the buffer loops without a seam.
struct LoopBuffer {
  int nRate;
  size_t nFrames;
  std::vector<double> vLeft, vRight;

  LoopBuffer(int rate, size_t frames) : nRate(rate), nFrames(frames), vLeft(frames), vRight(frames) {}

  void Add(long long nFrame, double fLeft, double fRight) {
    const size_t i = (size_t)(((nFrame % (long long)nFrames) + (long long)nFrames) % (long long)nFrames);
    vLeft[i] += fLeft;
    vRight[i] += fRight;
  }
};

// Deterministic noise in [-1, 1).
struct Noise {
  uint32_t nState = 0x2545F491u;
  double Next() {
    nState = nState * 1664525u + 1013904223u;
    return (double)(nState >> 8) / (double)(1u << 23) - 1.0;
  }
};

double MidiToHz(int nNote) { return 440.0 * std::pow(2.0, (nNote - 69) / 12.0); }

// Equal-power pan: -1 left, +1 right.
void Pan(double fPan, double& fLeft, double& fRight) {
  const double a = (fPan + 1.0) * PI / 4.0;
  fLeft = std::cos(a);
  fRight = std::sin(a);
}

// --- voices -------------------------------------------------------------------

// A soft pad: three detuned band-limited saws (eight partials), slow attack
// and release.
void Pad(LoopBuffer& b, double fStart, double fLength, int nNote, double fGain) {
  const double fAttack = 1.2, fRelease = 1.6;
  const double fDetune[3] = {-0.07, 0.0, 0.06};  // semitones
  const double fPans[3] = {-0.6, 0.0, 0.6};
  const long long n0 = (long long)std::llround(fStart * b.nRate);
  const long long nCount = (long long)((fLength + fRelease) * b.nRate);
  for (int v = 0; v < 3; ++v) {
    const double f = MidiToHz(nNote) * std::pow(2.0, fDetune[v] / 12.0);
    double l, r;
    Pan(fPans[v], l, r);
    const double fPhase0 = 0.37 * v;
    for (long long i = 0; i < nCount; ++i) {
      const double t = (double)i / b.nRate;
      double env = t < fAttack ? 0.5 - 0.5 * std::cos(PI * t / fAttack) : 1.0;
      if (t > fLength) env *= 0.5 + 0.5 * std::cos(PI * std::min(1.0, (t - fLength) / fRelease));
      double s = 0.0;
      for (int k = 1; k <= 8; ++k) {
        if (f * k > 9000.0) break;
        s += std::sin(2.0 * PI * (f * k * t + fPhase0 * k)) / (k * (1.0 + 0.35 * k));
      }
      s *= env * fGain;
      b.Add(n0 + i, s * l, s * r);
    }
  }
}

// A round bass: sine with a little of the second and third partial, a quick
// attack and an exponential decay.
void Bass(LoopBuffer& b, double fStart, double fLength, int nNote, double fGain) {
  const double f = MidiToHz(nNote);
  const long long n0 = (long long)std::llround(fStart * b.nRate);
  const double fRelease = 0.04;
  const long long nCount = (long long)((fLength + fRelease) * b.nRate);
  for (long long i = 0; i < nCount; ++i) {
    const double t = (double)i / b.nRate;
    double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.45);
    if (t > fLength) env *= 0.5 + 0.5 * std::cos(PI * (t - fLength) / fRelease);
    const double p = 2.0 * PI * f * t;
    const double s = (std::sin(p) + 0.25 * std::sin(2.0 * p) + 0.08 * std::sin(3.0 * p)) * env * fGain;
    b.Add(n0 + i, s, s);
  }
}

// A bell: two-operator FM, the modulator at twice the carrier, its index
// falling off quickly.
void Bell(LoopBuffer& b, double fStart, int nNote, double fGain, double fPan, double fDecay) {
  const double f = MidiToHz(nNote);
  const long long n0 = (long long)std::llround(fStart * b.nRate);
  const long long nCount = (long long)(fDecay * 6.0 * b.nRate);
  double l, r;
  Pan(fPan, l, r);
  for (long long i = 0; i < nCount; ++i) {
    const double t = (double)i / b.nRate;
    const double fIndex = 1.4 * std::exp(-t / 0.12);
    const double env = std::min(1.0, t / 0.003) * std::exp(-t / fDecay);
    const double s = std::sin(2.0 * PI * f * t + fIndex * std::sin(2.0 * PI * 2.0 * f * t)) * env * fGain;
    b.Add(n0 + i, s * l, s * r);
  }
}

// A soft lead: sine and a touch of its third partial, slow vibrato.
void Lead(LoopBuffer& b, double fStart, double fLength, int nNote, double fGain) {
  const double f = MidiToHz(nNote);
  const long long n0 = (long long)std::llround(fStart * b.nRate);
  const double fRelease = 0.25;
  const long long nCount = (long long)((fLength + fRelease) * b.nRate);
  double fPhase = 0.0;
  for (long long i = 0; i < nCount; ++i) {
    const double t = (double)i / b.nRate;
    double env = std::min(1.0, t / 0.06);
    if (t > fLength) env *= 0.5 + 0.5 * std::cos(PI * (t - fLength) / fRelease);
    const double fVibrato = 1.0 + 0.004 * std::min(1.0, t / 0.4) * std::sin(2.0 * PI * 5.0 * t);
    fPhase += 2.0 * PI * f * fVibrato / b.nRate;
    const double s = (std::sin(fPhase) + 0.12 * std::sin(3.0 * fPhase)) * env * fGain;
    b.Add(n0 + i, s * 0.9, s);
  }
}

void Kick(LoopBuffer& b, double fStart, double fGain) {
  const long long n0 = (long long)std::llround(fStart * b.nRate);
  const long long nCount = (long long)(0.45 * b.nRate);
  double fPhase = 0.0;
  for (long long i = 0; i < nCount; ++i) {
    const double t = (double)i / b.nRate;
    const double f = 45.0 + 85.0 * std::exp(-t / 0.035);
    fPhase += 2.0 * PI * f / b.nRate;
    const double s = std::sin(fPhase) * std::min(1.0, t / 0.002) * std::exp(-t / 0.13) * fGain;
    b.Add(n0 + i, s, s);
  }
}

// Noise through a one-pole high-pass: hats (short) and claps (longer, lower).
void NoiseHit(LoopBuffer& b, Noise& noise, double fStart, double fDecay, double fCutoff, double fGain, double fPan) {
  const long long n0 = (long long)std::llround(fStart * b.nRate);
  const long long nCount = (long long)(fDecay * 7.0 * b.nRate);
  const double a = std::exp(-2.0 * PI * fCutoff / b.nRate);
  double fLastIn = 0.0, fOut = 0.0;
  double l, r;
  Pan(fPan, l, r);
  for (long long i = 0; i < nCount; ++i) {
    const double t = (double)i / b.nRate;
    const double x = noise.Next();
    fOut = a * (fOut + x - fLastIn);
    fLastIn = x;
    const double s = fOut * std::min(1.0, t / 0.001) * std::exp(-t / fDecay) * fGain;
    b.Add(n0 + i, s * l, s * r);
  }
}

// A ping-pong echo over the whole loop, run around it until the echo of the
// end has reached the start and died away.
void PingPong(const LoopBuffer& dry, LoopBuffer& out, double fDelay, double fFeedback, double fWet) {
  const size_t n = dry.nFrames;
  const size_t d = (size_t)std::llround(fDelay * dry.nRate);
  std::vector<double> vL(n, 0.0), vR(n, 0.0);  // the echo lines, as a loop
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + n - d) % n;
      // Left feeds right and right feeds left.
      const double fL = 0.5 * (dry.vLeft[j] + dry.vRight[j]) + fFeedback * vR[j];
      const double fR = fFeedback * vL[j];
      vL[i] = fL;
      vR[i] = fR;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    out.vLeft[i] += dry.vLeft[i] + fWet * vL[i];
    out.vRight[i] += dry.vRight[i] + fWet * vR[i];
  }
}

// --- the track -------------------------------------------------------------------

void Track(LoopBuffer& mix) {
  const double BEAT = 0.5;  // 120 beats a minute
  const double BAR = 4 * BEAT;
  LoopBuffer echoed(mix.nRate, mix.nFrames);  // sent through the echo
  Noise noise;

  // Two bars a chord: Am, F, C, G; the 8-bar cycle four times (sections A to D).
  const int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}};
  const int kRoots[4] = {33, 29, 36, 31};
  // Arpeggio steps over the chord's notes an octave up (index 3: the top note
  // an octave higher).
  const int kArp[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  // The lead of section C: (bar, beat, length in beats, note).
  struct Note {
    int nBar;
    double fBeat, fBeats;
    int nNote;
  };
  const Note kLead[] = {
      {16, 0, 3, 76}, {16, 3, 1, 74}, {17, 0, 2, 72}, {17, 2, 2, 71}, {18, 0, 3, 72}, {18, 3, 1, 74}, {19, 0, 4, 76},
      {20, 0, 2, 77}, {20, 2, 2, 76}, {21, 0, 2, 74}, {21, 2, 2, 72}, {22, 0, 3, 71}, {22, 3, 1, 72}, {23, 0, 4, 74},
  };

  for (int nBar = 0; nBar < 32; ++nBar) {
    const int nSection = nBar / 8;
    const int nChord = (nBar % 8) / 2;
    const double fBar = nBar * BAR;

    if (nBar % 2 == 0)
      for (int k = 0; k < 3; ++k) Pad(mix, fBar, 2 * BAR - 0.3, kChords[nChord][k], 0.055);

    // Bass in eighths: root, root, octave, root, fifth, root, octave, root.
    const int kBassSteps[8] = {0, 0, 12, 0, 7, 0, 12, 0};
    for (int s = 0; s < 8; ++s) {
      if (nSection == 0 && s % 2 == 1) continue;  // sparser in section A
      const double fGain = s == 0 ? 0.30 : 0.22;
      Bass(mix, fBar + s * BEAT / 2, BEAT / 2 - 0.04, kRoots[nChord] + 12 + kBassSteps[s], fGain);
    }

    // Arpeggio in sixteenths in sections B, C and D, quieter in D's last two
    // bars, which lead back to the soft start.
    if (nSection >= 1) {
      const double fGain = nBar >= 30 ? 0.045 : 0.075;
      for (int s = 0; s < 16; ++s) {
        const int nStep = kArp[s % 8];
        const int nNote = nStep < 3 ? kChords[nChord][nStep] + 12 : kChords[nChord][0] + 24;
        Bell(echoed, fBar + s * BEAT / 4, nNote, fGain * (s % 4 == 0 ? 1.0 : 0.75), s % 2 ? 0.35 : -0.35, 0.18);
      }
    }

    // Drums: section C in full, D with the hats only and none in its last two
    // bars.
    if (nSection == 2) {
      Kick(mix, fBar, 0.55);
      Kick(mix, fBar + 2 * BEAT, 0.55);
      if (nBar % 2 == 1) Kick(mix, fBar + 3.5 * BEAT, 0.35);
      NoiseHit(mix, noise, fBar + BEAT, 0.06, 1200.0, 0.16, 0.1);
      NoiseHit(mix, noise, fBar + 3 * BEAT, 0.06, 1200.0, 0.16, 0.1);
    }
    if (nSection == 2 || (nSection == 3 && nBar < 30))
      for (int s = 0; s < 8; ++s) NoiseHit(mix, noise, fBar + s * BEAT / 2, 0.018, 7000.0, s % 2 ? 0.07 : 0.045, 0.3);
  }
  for (const Note& n : kLead) Lead(echoed, n.nBar * BAR + n.fBeat * BEAT, n.fBeats * BEAT - 0.05, n.nNote, 0.11);

  PingPong(echoed, mix, 0.75 * BEAT, 0.42, 0.45);
}

// --- test tracks ---------------------------------------------------------------

void StereoTest(LoopBuffer& b) {
  // 440 Hz left, 660 Hz right, under a tremolo of one cycle a second: a loop
  // of exactly one second, at full swing on its first sample.
  for (size_t i = 0; i < b.nFrames; ++i) {
    const double t = (double)i / b.nRate;
    const double fTremolo = 0.6 + 0.3 * std::cos(2.0 * PI * t);
    b.vLeft[i] = fTremolo * std::cos(2.0 * PI * 440.0 * t);
    b.vRight[i] = fTremolo * 0.8 * std::cos(2.0 * PI * 660.0 * t);
  }
}

void MonoTest(LoopBuffer& b) {
  for (size_t i = 0; i < b.nFrames; ++i) {
    const double t = (double)i / b.nRate;
    b.vLeft[i] = b.vRight[i] = (0.5 + 0.3 * std::cos(2.0 * PI * 2.0 * t)) * std::cos(2.0 * PI * 330.0 * t);
  }
}

// --- output ----------------------------------------------------------------------

void Normalise(LoopBuffer& b, double fPeak) {
  double fMax = 0.0;
  for (size_t i = 0; i < b.nFrames; ++i) fMax = std::max({fMax, std::fabs(b.vLeft[i]), std::fabs(b.vRight[i])});
  if (fMax == 0.0) return;
  for (size_t i = 0; i < b.nFrames; ++i) {
    b.vLeft[i] *= fPeak / fMax;
    b.vRight[i] *= fPeak / fMax;
  }
}

void Put16(std::FILE* f, uint16_t v) {
  const unsigned char c[2] = {(unsigned char)(v & 0xFF), (unsigned char)(v >> 8)};
  std::fwrite(c, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
  Put16(f, (uint16_t)(v & 0xFFFF));
  Put16(f, (uint16_t)(v >> 16));
}

bool WriteWav(const char* szPath, const LoopBuffer& b, int nChannels) {
  std::FILE* f = std::fopen(szPath, "wb");
  if (f == nullptr) return false;
  const uint32_t nData = (uint32_t)(b.nFrames * (size_t)nChannels * 2);
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + nData);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, (uint16_t)nChannels);
  Put32(f, (uint32_t)b.nRate);
  Put32(f, (uint32_t)(b.nRate * nChannels * 2));
  Put16(f, (uint16_t)(nChannels * 2));
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, nData);
  auto sample = [](double x) { return (uint16_t)(int16_t)std::lround(std::clamp(x, -1.0, 1.0) * 32767.0); };
  for (size_t i = 0; i < b.nFrames; ++i) {
    Put16(f, sample(b.vLeft[i]));
    if (nChannels == 2) Put16(f, sample(b.vRight[i]));
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s track|stereo|mono <out.wav>\n", argv[0]);
    return 2;
  }
  const std::string sKind = argv[1];
  if (sKind == "track") {
    LoopBuffer b(44100, 64 * 44100);
    Track(b);
    Normalise(b, 0.84);  // -1.5 dBFS, room for the encoder's overshoot
    return WriteWav(argv[2], b, 2) ? 0 : 1;
  }
  if (sKind == "stereo") {
    LoopBuffer b(44100, 44100);
    StereoTest(b);
    return WriteWav(argv[2], b, 2) ? 0 : 1;
  }
  if (sKind == "mono") {
    LoopBuffer b(32000, 32000);
    MonoTest(b);
    return WriteWav(argv[2], b, 1) ? 0 : 1;
  }
  std::fprintf(stderr, "unknown kind: %s\n", argv[1]);
  return 2;
}
