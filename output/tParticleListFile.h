#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transport/tParticleList.h"
#include "transport/tTouchdown.h"

namespace drovelin {

// The list file of the touchdowns of one output interval: each pass adds a header line and one
// record per touchdown, so the passes of an interval share one file. An existing file is
// appended to, and always ends with a whole record: a torn last record left by an earlier append
// that was killed is cut off first, and an append that fails cuts the file back to its last whole
// record. A new file is written whole under a temporary name and renamed when complete.
class tParticleListFile {
 public:
  static constexpr std::string_view kHeaderLine =
      "ParticleNr;OriginI;OriginJ;OriginK;OriginX;OriginY;OriginZ;TravelDistance[m];"
      "TimeElapsed[s];MeanVelocity[m/s];w_TakeOff;w_Detector;DetecDivTakeOff;TargetI;TargetJ;"
      "TargetK;TargetX;TargetY;TargetZ";

  explicit tParticleListFile(std::filesystem::path aPath) : fPath(std::move(aPath)) {}

  // One record with its CR LF: 19 fields separated by ";".
  static void appendRecord(std::string& aOut, std::int64_t aParticleNr, const tParticle& aParticle);
  // The form of platform::formatDecimals17 with "." as the separator, written straight into
  // aOut: the list of a large run holds millions of these numbers.
  static void appendDecimals17(std::string& aOut, double aValue);

  const std::filesystem::path& path() const { return fPath; }

  // The records of the touchdowns on emitting surfaces as tOpenList writes them, handed to aBlock a
  // block of whole records at a time and in order, for a process that sends them to the one that
  // writes the file. Each record is numbered by its particle's list position plus aNumberOffset:
  // the particles that precede the list in the run's whole list when several processes share the
  // run. The records are formatted on aThreads threads, 0 leaving the choice to the OpenMP
  // defaults. Returns the number of records.
  using tBlockSink = std::function<void(std::string_view aBlock)>;
  static std::int64_t formatTouchdowns(std::span<const tTouchdown> aTouchdowns,
                                       const tParticleList& aParticles, std::int64_t aNumberOffset,
                                       int aThreads, const tBlockSink& aBlock);

  // The file open for the records of one pass, written in blocks as they come: the header line
  // when it opens, records, then commit(). The records are formatted on aThreads threads, 0
  // leaving the choice to the OpenMP defaults. Throws platform::IoError naming the file; a list
  // that is not committed leaves a new file unwritten.
  class tOpenList {
   public:
    explicit tOpenList(const tParticleListFile& aFile);
    ~tOpenList();
    tOpenList(const tOpenList&) = delete;
    tOpenList& operator=(const tOpenList&) = delete;

    // A record per touchdown on an emitting surface, in the order given, each numbered by its
    // particle's list position.
    void addTouchdowns(std::span<const tTouchdown> aTouchdowns, const tParticleList& aParticles,
                       int aThreads = 0, std::int64_t aNumberOffset = 0);
    void write(std::string_view aBytes);
    // Returns the number of records written.
    std::int64_t commit();

   private:
    struct tOutput;
    std::unique_ptr<tOutput> fOutput;
    std::int64_t fRecords = 0;
  };

 private:
  std::filesystem::path fPath;
};

}  // namespace drovelin
