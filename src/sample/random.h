// SplitMix64: the generator's own pseudo-random numbers, the same on every
// platform and library version (unlike std::uniform_*_distribution).
#pragma once

#include <cstdint>

namespace kroki::sample {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

  // A stream for one part of the project (a block, the street grid),
  // independent of how many numbers the other parts draw.
  static SplitMix64 Stream(std::uint64_t seed, std::uint64_t part) {
    SplitMix64 mixer(seed ^ (part * 0xD1B54A32D192ED03ULL));
    return SplitMix64(mixer.Next());
  }

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Uniform in [lo, hi).
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Uniform in [lo, hi], both included (the tiny modulo bias is harmless).
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
  bool Chance(double probability) { return Unit() < probability; }

 private:
  std::uint64_t state_;
};

}  // namespace kroki::sample
