#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "automation/dispatch.h"
#include "host/command_list.h"

// The feature command library, ProgID "KestorLibrary.KestorLibrary": holds
// the bolt pattern's geometry and tolerances as properties and turns them
// into the host's measuring commands. The list it makes is walked with
// ResetCommandList / GetNextRecord; AppendRecord inserts behind the record
// last read, so records appended while the list is walked are read next.
namespace corvimo::host {

inline constexpr const char* kFeatureLibraryProgId = "KestorLibrary.KestorLibrary";

class KestorLibrary : public automation::DispatchObject<KestorLibrary> {
 public:
  static const automation::MemberTable<KestorLibrary>& Members();

  KestorLibrary();

  // Starts a new pattern of kind 14 or 15 with the defaults of that kind.
  void NewFeature(int kind);

  // The PatternSpec the next MakeCommandList builds from.
  const PatternSpec& Spec() const { return spec_; }
  PatternSpec& MutableSpec() { return spec_; }

  // 0 when the list was built, 1 when it could not be (LastError says why).
  int MakeCommandList(int touches);
  const QString& LastError() const { return lastError_; }
  // Told why, each time MakeCommandList refuses a list. The agent only learns
  // that the list failed; the host that made the library shows the reason.
  void SetRefusalHandler(std::function<void(const QString& why)> handler) {
    refusalHandler_ = std::move(handler);
  }

  void ResetCommandList();
  // The next record, or false at the end of the list.
  bool GetNextRecord(CommandRecord& record);
  // Inserts behind the record last read (and behind records appended since);
  // false when there is no open list or the text is empty or not one line.
  bool AppendRecord(std::int32_t flags, const QString& text);
  // Closes the list: appends the job's end record; no appends afterwards.
  void FinishCommandList();

  const std::vector<CommandRecord>& Records() const { return records_; }
  bool TeachMode() const { return teachMode_; }

  // Where the report window reads positions: the first position (the bolt
  // circle's centre or the first hole), the last circle of the pattern, and
  // the direction the probe clears in (the plane's normal, signed).
  Vec3 FirstPosition() const { return spec_.firstPosition; }
  Vec3 ThirdPosition() const;
  Vec3 DirectionVector() const;

 private:
  PatternSpec spec_;
  bool featureStarted_ = false;
  bool teachMode_ = false;
  int charClass_ = 2;
  QString planeText_;
  QString compText_ = QStringLiteral("off");

  std::vector<CommandRecord> records_;
  bool listOpen_ = false;
  std::size_t next_ = 0;      // index of the record GetNextRecord returns next
  std::size_t insertAt_ = 0;  // where AppendRecord inserts
  QString lastError_;
  std::function<void(const QString&)> refusalHandler_;
};

}  // namespace corvimo::host
