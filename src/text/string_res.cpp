#include "text/string_res.h"

#include <algorithm>
#include <vector>

#include "automation/error.h"
#include "platform/help.h"
#include "platform/reg_entry.h"
#include "platform/settings.h"
#include "sys/program_folder.h"

namespace corvimo::text {

using automation::SafeArray;
using automation::Variant;

namespace {

struct ResLibrary {
  sys::StringLibraryHandle handle = 0;
  QString filePart;
};

struct StringResState {
  bool ready = false;
  QString languageCode;
  std::vector<ResLibrary> libraries;  // entries 0 to ResLibraryLast
  // True while the install folder is being read from the registry. A registry
  // error on the way describes itself with a string of ours, whose lookup may
  // need a library that is not loaded yet; that nested lookup must not read
  // the registry again, or a missing key "Common" would recurse without end.
  bool readingInstallDirectory = false;
};

StringResState& State() {
  static StringResState state;
  return state;
}

void ReleaseAll(StringResState& state) {
  for (const ResLibrary& library : state.libraries) sys::FreeStringLibrary(library.handle);
  state.libraries.clear();
}

// The second place a library is looked for: InstallDirectory of key "Common"
// + "\Bin" + the file part. Raises when the key is missing.
sys::StringLibraryHandle LoadFromInstallBin(const QString& filePart) {
  StringResState& state = State();
  if (state.readingInstallDirectory) return 0;
  state.readingInstallDirectory = true;
  QString installDirectory;
  try {
    platform::RegEntry entry;
    entry.OpenKey(QString::fromLatin1(platform::settings::kCommonKey));
    installDirectory = entry.GetString(QString::fromLatin1(platform::settings::kCommonInstallDirectory));
  } catch (...) {
    state.readingInstallDirectory = false;
    throw;
  }
  state.readingInstallDirectory = false;
  return sys::LoadStringLibrary(installDirectory + QString::fromLatin1(platform::settings::kBinFolder) +
                                filePart);
}

// From now on registry errors take their descriptions from our strings. The
// registry layer sits below this one and can't call it directly.
void InstallRegistryMessages() {
  platform::SetRegistryMessageSource([](std::int32_t stringNumber, const QString& argument) {
    return FormatResString(stringNumber, Variant(argument));
  });
}

}  // namespace

void InitStringRes() {
  StringResState& state = State();
  // Libraries that an earlier agent left loaded are released rather than
  // forgotten: nothing else holds their handles.
  ReleaseAll(state);
  state.ready = true;
  InstallRegistryMessages();
}

bool SetResLanguage(std::int32_t& language) {
  if (language == 0) {
    platform::RegEntry entry;
    entry.OpenKey(QString::fromLatin1(platform::settings::kCommonKey));
    QString text = entry.GetString(QString::fromLatin1(platform::settings::kDefaultLanguage));
    if (text.isEmpty()) text = QString::fromLatin1(platform::settings::kDefaultLanguageWhenUnset);
    language = Variant(text).ToLong();
  }
  const QString code = platform::GetLanguageCode(language);
  StringResState& state = State();
  if (code != state.languageCode) {
    FreeResLibraries();
    state.languageCode = code;
    state.ready = true;
    InstallRegistryMessages();
  }
  return true;
}

bool SetResLanguage(std::int32_t&& language) { return SetResLanguage(language); }

std::int32_t ResourceBlock(std::int32_t n) { return n / 1000 * 1000; }

QString ResFilePart(const QString& languageCode, std::int32_t n) {
  const qint64 block = ResourceBlock(n);
  // Format "00000": at least five digits, a minus sign in front of them.
  const QString digits = QStringLiteral("%1").arg(block < 0 ? -block : block, 5, 10, QLatin1Char('0'));
  return QStringLiteral("\\") + languageCode + (block < 0 ? QStringLiteral("-") : QString()) + digits +
         QStringLiteral(".DLL");
}

sys::StringLibraryHandle FindResLibrary(const QString& filePart) {
  for (const ResLibrary& library : State().libraries) {
    if (library.filePart == filePart) return library.handle;
  }
  return 0;
}

sys::StringLibraryHandle GetResLibrary(std::int32_t n) {
  StringResState& state = State();
  if (!state.ready) return 0;
  const QString filePart = ResFilePart(state.languageCode, n);
  if (const sys::StringLibraryHandle found = FindResLibrary(filePart); found != 0) return found;

  // The entry is added only once a load has succeeded, so a failed load, or
  // a registry error on the way, leaves the table as it was and the next
  // request tries both folders again.
  sys::StringLibraryHandle handle = sys::LoadStringLibrary(sys::ProgramFolder() + filePart);
  if (handle == 0) handle = LoadFromInstallBin(filePart);
  if (handle == 0) return 0;
  state.libraries.push_back({handle, filePart});
  return handle;
}

void FreeResLibraries() {
  StringResState& state = State();
  if (!state.ready) return;
  ReleaseAll(state);
}

QString GetResString(std::int32_t n) {
  if (!State().ready) return QString();
  const sys::StringLibraryHandle library = GetResLibrary(n);
  if (library == 0) return QString::fromLatin1(kResourceFileNotFound);

  QString buffer;
  const int count = sys::LoadLibraryString(library, n, buffer, kResStringBufferSize);
  if (count > 0) {
    const qsizetype nul = buffer.indexOf(QChar(0));
    return buffer.left(nul >= 0 ? std::min<qsizetype>(nul, count) : count);
  }
  if (n % 1000 != 0) return FormatResString(ResourceBlock(n), Variant(QString::number(n)));
  return QString::fromLatin1(kResourceFileNotFound);
}

QString FormatResString(std::int32_t n, const Variant& a0, const Variant& a1, const Variant& a2,
                        const Variant& a3, const Variant& a4, const Variant& a5, const Variant& a6,
                        const Variant& a7, const Variant& a8, const Variant& a9) {
  if (!State().ready) return QString();
  const QString text = GetResString(n);
  const SafeArray args = automation::MakeArray({a0, a1, a2, a3, a4, a5, a6, a7, a8, a9});
  return SubstituteArgs(text, args);
}

QString SubstituteArgs(const QString& text, const SafeArray& args) {
  QString result = text;
  if (args.Dimensions() == 0) return result;
  for (std::int32_t i = args.LBound(); i <= args.UBound(); ++i) {
    const Variant& value = args.At(i);
    if (value.IsMissing()) continue;
    QString replacement;
    try {
      replacement = value.ToString();
    } catch (const automation::AutomationError&) {
      continue;  // no text form: the placeholder stays
    }
    result = ReplaceText(result, QLatin1Char('%') + QString::number(i) + QLatin1Char('%'), replacement);
  }
  return result;
}

QString ReplaceText(const QString& text, const QString& find, const QString& replacement) {
  if (find.isEmpty()) return text;
  QString result;
  qsizetype from = 0;
  for (qsizetype at = text.indexOf(find, from); at >= 0; at = text.indexOf(find, from)) {
    result += QStringView(text).sliced(from, at - from);
    result += replacement;
    from = at + find.size();
  }
  result += QStringView(text).sliced(from);
  return result;
}

bool ResReady() { return State().ready; }

QString ResLanguageCode() { return State().languageCode; }

std::int16_t ResLibraryLast() { return static_cast<std::int16_t>(State().libraries.size()) - 1; }

QString ResLibraryFilePart(int index) {
  const auto& libraries = State().libraries;
  if (index < 0 || index >= static_cast<int>(libraries.size())) return QString();
  return libraries[static_cast<std::size_t>(index)].filePart;
}

void ResetStringResForTesting() {
  StringResState& state = State();
  ReleaseAll(state);
  state.ready = false;
  state.languageCode.clear();
  state.readingInstallDirectory = false;
  platform::SetRegistryMessageSource({});
}

}  // namespace corvimo::text
