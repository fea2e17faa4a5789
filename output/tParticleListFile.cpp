#include "output/tParticleListFile.h"

#include <omp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/AtomicFileWriter.h"
#include "platform/LineAppender.h"
#include "platform/Numbers.h"

namespace drovelin {

namespace {

constexpr int kDecimals = 17;
// Records go to the file in blocks of about 400 kB, so that a list of a million arrivals costs a
// few thousand writes instead of a million, while the blocks held at a time (a few megabytes)
// stay small beside the particles of a pass.
constexpr std::int64_t kRecordsPerBlock = 1024;
constexpr int kBlocksPerThread = 4;

// Formatting reals with 17 decimals is most of the cost of a list, and the pool is idle between
// passes: the records are formatted in blocks, a round of blocks in parallel, and the blocks are
// handed on in order. Only a round of blocks is held in memory, however long the list.
// aRecord(r, out) appends record r to out.
template <typename Record>
void formatRecords(std::int64_t aRecords, int aThreads, const Record& aRecord,
                   const tParticleListFile::tBlockSink& aBlock) {
  const int threads = aThreads > 0 ? aThreads : omp_get_max_threads();
  std::vector<std::string> blocks(static_cast<std::size_t>(kBlocksPerThread * threads));
  const auto blocksPerRound = static_cast<std::int64_t>(blocks.size());
  for (std::int64_t roundFirst = 0; roundFirst < aRecords;
       roundFirst += blocksPerRound * kRecordsPerBlock) {
    const std::int64_t roundBlocks =
        std::min(blocksPerRound, (aRecords - roundFirst + kRecordsPerBlock - 1) / kRecordsPerBlock);
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (std::int64_t b = 0; b < roundBlocks; ++b) {
      // Formatted in a string of the thread's own: the string objects of neighbouring blocks
      // share cache lines, and every append updates the length.
      std::string block = std::move(blocks[static_cast<std::size_t>(b)]);
      block.clear();
      const std::int64_t first = roundFirst + b * kRecordsPerBlock;
      const std::int64_t end = std::min(first + kRecordsPerBlock, aRecords);
      for (std::int64_t r = first; r < end; ++r) aRecord(r, block);
      blocks[static_cast<std::size_t>(b)] = std::move(block);
    }
    for (std::int64_t b = 0; b < roundBlocks; ++b) aBlock(blocks[static_cast<std::size_t>(b)]);
  }
}

template <typename Integer>
void appendInteger(std::string& aOut, Integer aValue) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, aValue);
  aOut.append(text, result.ptr);
}

void appendField(std::string& aOut, std::int64_t aValue) {
  appendInteger(aOut, aValue);
  aOut += ';';
}

void appendField(std::string& aOut, double aValue) {
  tParticleListFile::appendDecimals17(aOut, aValue);
  aOut += ';';
}

void appendCell(std::string& aOut, const tPosGrid& aCell) {
  appendField(aOut, std::int64_t{aCell.i});
  appendField(aOut, std::int64_t{aCell.j});
  appendField(aOut, std::int64_t{aCell.k});
}

void appendPoint(std::string& aOut, const tPosMeter& aPoint) {
  appendField(aOut, aPoint.x);
  appendField(aOut, aPoint.y);
  appendField(aOut, aPoint.z);
}

}  // namespace

// The file a pass writes to: an existing one appended to, always ending with a whole record, a
// new one written whole under a temporary name and renamed when complete.
struct tParticleListFile::tOpenList::tOutput {
  explicit tOutput(const std::filesystem::path& aPath) {
    std::error_code ignored;
    if (std::filesystem::exists(aPath, ignored)) {
      appending.emplace(aPath);
    } else {
      created.emplace(aPath);
    }
  }
  std::optional<platform::LineAppender> appending;
  std::optional<platform::AtomicFileWriter> created;
};

tParticleListFile::tOpenList::tOpenList(const tParticleListFile& aFile)
    : fOutput(std::make_unique<tOutput>(aFile.path())) {
  write(std::string(kHeaderLine) + "\r\n");
}

tParticleListFile::tOpenList::~tOpenList() = default;

void tParticleListFile::tOpenList::write(std::string_view aBytes) {
  if (fOutput->appending) {
    fOutput->appending->write(aBytes);
  } else {
    fOutput->created->write(aBytes);
  }
}

void tParticleListFile::tOpenList::addTouchdowns(std::span<const tTouchdown> aTouchdowns,
                                                 const tParticleList& aParticles, int aThreads,
                                                 std::int64_t aNumberOffset) {
  fRecords += formatTouchdowns(aTouchdowns, aParticles, aNumberOffset, aThreads,
                               [this](std::string_view aBlock) { write(aBlock); });
}

std::int64_t tParticleListFile::tOpenList::commit() {
  if (fOutput->appending) {
    fOutput->appending->commit();
  } else {
    fOutput->created->commit();
  }
  return fRecords;
}

// A touchdown's record is that of its particle as it was at the surface: the take-off columns
// and the target describe the touchdown. Only touchdowns on emitting surfaces are arrivals.
std::int64_t tParticleListFile::formatTouchdowns(std::span<const tTouchdown> aTouchdowns,
                                                 const tParticleList& aParticles,
                                                 std::int64_t aNumberOffset, int aThreads,
                                                 const tBlockSink& aBlock) {
  std::vector<const tTouchdown*> arrivals;
  for (const tTouchdown& touchdown : aTouchdowns) {
    if (touchdown.onEmitter) arrivals.push_back(&touchdown);
  }
  const auto records = static_cast<std::int64_t>(arrivals.size());
  formatRecords(
      records, aThreads,
      [&](std::int64_t r, std::string& aOut) {
        const tTouchdown& touchdown = *arrivals[static_cast<std::size_t>(r)];
        tParticle atTheSurface = aParticles[static_cast<std::size_t>(touchdown.particle)];
        atTheSurface.fTravelDistance = touchdown.travelDistance;
        atTheSurface.fTimeUntilHit = touchdown.timeUntilHit;
        atTheSurface.fWEmitter = touchdown.wTakeOff;
        atTheSurface.fTargetPosGrid = touchdown.cell;
        atTheSurface.fTargetPosMeter = touchdown.point;
        appendRecord(aOut, touchdown.particle + aNumberOffset, atTheSurface);
      },
      aBlock);
  return records;
}

void tParticleListFile::appendRecord(std::string& aOut, std::int64_t aParticleNr,
                                     const tParticle& aParticle) {
  appendField(aOut, aParticleNr);
  appendCell(aOut, aParticle.fOriginPosGrid);
  appendPoint(aOut, aParticle.fOriginPosMeter);
  appendField(aOut, aParticle.fTravelDistance);
  appendField(aOut, platform::secondsBetween(aParticle.fStartTime, aParticle.fTimeUntilHit));
  appendField(aOut, aParticle.getMeanVelocity());
  appendField(aOut, aParticle.fWEmitter);
  appendField(aOut, aParticle.fWDetector);
  appendField(aOut, aParticle.fWDetector / aParticle.fWEmitter);
  appendCell(aOut, aParticle.fTargetPosGrid);
  appendPoint(aOut, aParticle.fTargetPosMeter);
  aOut.back() = '\r';  // the last field takes no separator
  aOut += '\n';
}

void tParticleListFile::appendDecimals17(std::string& aOut, double aValue) {
  const double magnitude = std::fabs(aValue);
  if (!std::isfinite(aValue) || magnitude >= 1e17) {
    aOut += platform::formatDecimals17(aValue);
    return;
  }
  // 17 significant digits as "d.dddddddddddddddde-x".
  char scientific[40];
  const auto result = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                    std::chars_format::scientific, kDecimals - 1);
  char digits[kDecimals];
  digits[0] = scientific[0];
  std::memcpy(digits + 1, scientific + 2, kDecimals - 1);
  const char* exponentText = scientific + kDecimals + 2;  // past "e"
  int exponent = 0;
  std::from_chars(exponentText + (*exponentText == '+'), result.ptr, exponent);
  if (magnitude == 0.0) exponent = -kDecimals - 1;  // no digit reaches the decimal places

  // Integer part, separator and 17 decimals; the digits beyond the 17th significant one are 0.
  char text[2 * kDecimals + 4];
  char* out = text;
  int next = 0;  // next significant digit to place
  if (exponent >= 0) {
    for (; next <= exponent; ++next) *out++ = digits[next];
  } else {
    *out++ = '0';
  }
  *out++ = '.';
  bool nonZeroShown = exponent >= 0;  // the leading digit of a value is never 0
  for (int place = 1; place <= kDecimals; ++place) {
    const bool reached = exponent >= 0 || place >= -exponent;
    const char digit = reached && next < kDecimals ? digits[next++] : '0';
    nonZeroShown = nonZeroShown || digit != '0';
    *out++ = digit;
  }
  if (aValue < 0 && nonZeroShown) aOut += '-';
  aOut.append(text, out);
}

}  // namespace drovelin
