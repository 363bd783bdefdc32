#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// The host's core data: the current feature's value table and the few
// machine values the agent reads. One store per host session. It lives in a
// plain block of memory so that an agent in another process can map the same
// block: a published store sits in a shared-memory segment that its handle
// names (core_data_segment.h), which no host leaves behind however it ends;
// an unpublished one sits on the heap. A process finds its own stores through
// a table. Either way the agent attaches by the pair (CommonDataProcess,
// CommonDataHandle) that the host context hands out.
namespace corvimo::host {

class CoreDataSegment;

inline constexpr int kValueRows = 18;
inline constexpr int kValueColumns = 6;
inline constexpr int kMaxGraphCircles = 1024;

// Columns of the value table.
enum ValueColumn { kActual = 0, kNominal = 1, kPlusTol = 2, kMinusTol = 3, kDeviation = 4, kOutOfTol = 5 };
// Data rows the measuring job fills.
enum ValueRow {
  kRowRadius = 0,
  kRowAngle = 1,
  kRowX = 2,
  kRowY = 3,
  kRowZ = 4,
  kRowDiameter = 5,
  kRowRadiusOfSize = 6,
  kRowPosition = 9,
  kRowForm = 13,
};

// One circle of the current feature as the report graph draws it, in the
// host's units and in plane coordinates.
struct GraphCircle {
  double nominalU, nominalV, nominalDiameter;
  double actualU, actualV, actualDiameter;
  std::int32_t measured;  // 1 when the circle was measured
};

// What the report graphics library needs to draw the current feature.
struct GraphData {
  std::int32_t kind;   // 14 bolt circle, 15 rectangular pattern, 0 nothing to draw
  std::int32_t plane;  // 2 XY, 3 YZ, 4 ZX
  std::int32_t inches;
  std::int32_t circleCount;
  double nominalCentreU, nominalCentreV, nominalPatternDiameter;
  double actualCentreU, actualCentreV, actualPatternDiameter;
  GraphCircle circles[kMaxGraphCircles];
};

// The feature value table: 18 data rows by 6 value columns, and which rows
// hold a measured value.
struct ValueTable {
  double values[kValueRows][kValueColumns];
  std::uint8_t measuredRow[kValueRows];  // 1 where column 0 holds a measured value
};

// The block itself: plain data only, so that it can be mapped into another
// process. Lengths in the value table are in the host's units (inches when
// `inches` is set); altitude and clearance are always millimetres.
struct CoreDataBlock {
  std::uint32_t magic;
  std::uint32_t version;
  ValueTable table;
  std::int16_t plane;        // s1: 2 XY, 3 YZ, 4 ZX
  std::int16_t status;       // S0
  std::int16_t featureType;  // S4
  std::int16_t s6a[3];       // last feature number, linear and angular decimals
  std::uint8_t inches;
  std::uint8_t limitTolerancing;
  std::uint8_t mmcTolerancing;
  std::uint8_t internalFeature;  // the current feature is a hole (MMC is its smallest size)
  // 1 when patternMmcBonus holds the MMC bonus of the current pattern's
  // position: the smallest of its holes' departures from maximum material,
  // in host units, worked out when the pattern was fitted. A pattern's own
  // size rows are the pattern circle's or the holes' mean, no hole's size.
  std::uint8_t patternMmcBonusSet;
  double patternMmcBonus;
  double altitudeMm;
  double clearanceMm;
  double probeSize;  // S7, host units
  GraphData graph;
  // The host's language id (1033 English, 1031 German, -1 PIG): the report
  // graphics library labels its graph in it.
  std::int32_t language;
};

// The distance the host keeps between the probe and a hole's wall when it
// approaches a touch, on each side (Clearance, millimetres).
inline constexpr double kHostClearanceMm = 2;

inline constexpr std::uint32_t kCoreDataMagic = 0x43564344;  // "CVCD"
inline constexpr std::uint32_t kCoreDataVersion = 3;

class CoreDataStore {
 public:
  enum class Sharing { InProcess, Published };

  // A new store with the host's defaults (millimetres, plane XY, 4 linear and
  // 2 angular decimals, clearance 2 mm). Published puts it into a
  // shared-memory segment; when the system refuses one it stays in process
  // (IsPublished tells).
  static std::shared_ptr<CoreDataStore> Create(Sharing sharing = Sharing::InProcess);

  // The store that (process, handle) name: the very object for a store of
  // this process, a mapping of the segment for one that `process` published;
  // empty when they name no host's data.
  static std::shared_ptr<CoreDataStore> Attach(std::int64_t process, std::int32_t handle);
  // A mapping of the published segment of `handle`, whichever process owns
  // it; empty when there is none.
  static std::shared_ptr<CoreDataStore> AttachSegment(std::int32_t handle);
  // The store a core data's DataAddress names: this process's store, or a
  // published segment. (The report graphics library cannot see this
  // process's table and reads the segment directly: core_data_segment.h.)
  static std::shared_ptr<CoreDataStore> FromAddress(std::int32_t address);

  ~CoreDataStore();
  CoreDataStore(const CoreDataStore&) = delete;
  CoreDataStore& operator=(const CoreDataStore&) = delete;

  // The values the host context gives out as CommonDataProcess and
  // CommonDataHandle; the handle is also the core data's DataAddress.
  std::int64_t Process() const { return process_; }
  std::int32_t Handle() const { return handle_; }
  bool IsPublished() const { return segment_ != nullptr; }
  bool IsOwner() const { return owner_; }

  // Runs f on the block under the segment's lock (no lock in process).
  template <class F>
  auto With(F&& f) const {
    Locker lock(*this);
    return f(static_cast<const CoreDataBlock&>(*block_));
  }
  template <class F>
  auto Modify(F&& f) {
    Locker lock(*this);
    return f(*block_);
  }

  // Shortcuts for single values. Row and column out of range raise error 9.
  double Value(int row, int column) const;
  void SetValue(int row, int column, double value);
  std::int16_t Status() const;
  void SetStatus(std::int16_t status);
  bool Inches() const;

 private:
  class Locker {
   public:
    explicit Locker(const CoreDataStore& store);
    ~Locker();

   private:
    const CoreDataStore& store_;
  };

  CoreDataStore() = default;

  std::int64_t process_ = 0;
  std::int32_t handle_ = 0;
  bool owner_ = false;
  std::unique_ptr<CoreDataBlock> heap_;
  std::unique_ptr<CoreDataSegment> segment_;
  CoreDataBlock* block_ = nullptr;
};

// Fills a block with the host's defaults.
void ResetCoreDataBlock(CoreDataBlock& block);

}  // namespace corvimo::host
