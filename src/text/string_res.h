#pragma once

#include <QString>
#include <cstdint>

#include "automation/variant.h"
#include "sys/string_table.h"

// modStringRes: every text the agent shows is fetched here by its 32-bit
// string number. Numbers come in blocks of 1000; each block of each language
// is one string-table library, named "\" + language code + block number in
// five digits + ".DLL" (string 119047 in English lives in \ENU119000.DLL).
// A library is looked for in the program folder first, then in the folder
// that registry value "InstallDirectory" of key "Common" names, + "\Bin". It
// is loaded on first use and stays loaded until the language changes; a
// library that could not be loaded is tried again on the next request.
//
// The module state is shared by all of the agent's code on its one thread.
// Until InitStringRes (or a SetResLanguage that changes the language) has run,
// every lookup answers "".
namespace corvimo::text {

// What a lookup answers when the library of a string's block can't be loaded,
// or when a block's base string is missing too.
inline constexpr char kResourceFileNotFound[] = "Error: Resource File Not Found";

// The buffer a string is read into: texts are cut to one less than this.
inline constexpr int kResStringBufferSize = 1024;

// Makes the module ready. Releases whatever libraries an earlier use left
// loaded, and from then on lets registry errors describe themselves with
// their localized texts.
void InitStringRes();

// Selects the language whose libraries are used. A language of 0 is replaced
// (in `language` too) by value "DefaultLanguage" of registry key "Common", or
// 1033 when that is empty; a missing key, or a value that is not a number,
// raises. Another language releases every loaded library; the same language
// keeps them. Always answers true.
bool SetResLanguage(std::int32_t& language);
bool SetResLanguage(std::int32_t&& language);

// The text of string n: at most 1023 characters and cut at a NUL character.
// A number missing from its library gives the block's base string (number
// x000, which says a text is missing) with %0% replaced by n; a library that
// can't be found, or a missing base string, gives kResourceFileNotFound.
QString GetResString(std::int32_t n);

// GetResString(n) with the placeholders %0% to %9% replaced by the arguments
// given (see SubstituteArgs).
QString FormatResString(std::int32_t n, const automation::Variant& a0 = automation::Variant::Missing(),
                        const automation::Variant& a1 = automation::Variant::Missing(),
                        const automation::Variant& a2 = automation::Variant::Missing(),
                        const automation::Variant& a3 = automation::Variant::Missing(),
                        const automation::Variant& a4 = automation::Variant::Missing(),
                        const automation::Variant& a5 = automation::Variant::Missing(),
                        const automation::Variant& a6 = automation::Variant::Missing(),
                        const automation::Variant& a7 = automation::Variant::Missing(),
                        const automation::Variant& a8 = automation::Variant::Missing(),
                        const automation::Variant& a9 = automation::Variant::Missing());

// The first number of n's block: n without its last three digits, times 1000.
std::int32_t ResourceBlock(std::int32_t n);

// The file part of the library that holds n in a language:
// "\" + code + ResourceBlock(n) in at least five digits + ".DLL".
QString ResFilePart(const QString& languageCode, std::int32_t n);

// The loaded library of n's block in the current language, loading it when it
// is not loaded yet; 0 when the module is not ready or neither folder has it.
// Raises the registry's error when the library is not in the program folder
// and key "Common" is missing.
sys::StringLibraryHandle GetResLibrary(std::int32_t n);

// The loaded library with this file part (exact comparison), or 0.
sys::StringLibraryHandle FindResLibrary(const QString& filePart);

// Releases every loaded library (only while the module is ready).
void FreeResLibraries();

// Replaces, for i from the array's lower to its upper bound, every "%i%" in
// text by element i as text. Missing elements, and elements that have no text
// form (Null, objects, arrays), are skipped, so their placeholders stay. Each
// step works on the result of the one before.
QString SubstituteArgs(const QString& text, const automation::SafeArray& args);

// Replaces every occurrence of find (case-sensitive, left to right, without
// rescanning what was put in). An empty find changes nothing.
QString ReplaceText(const QString& text, const QString& find, const QString& replacement);

// Read-only views of the module state.
bool ResReady();
QString ResLanguageCode();
std::int16_t ResLibraryLast();          // -1 when no library is loaded
QString ResLibraryFilePart(int index);  // "" outside 0..ResLibraryLast()

// Returns the module to its state at process start (not ready, no language,
// every library released), so that tests can start from there.
void ResetStringResForTesting();

}  // namespace corvimo::text
