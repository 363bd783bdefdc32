#pragma once

#include <QString>

#include <exception>
#include <string>

// Errors cross the automation boundary as exceptions that carry the three
// parts the host sees: a number, the source that raised it and a text.
namespace corvimo::automation {

// The run-time error numbers the system raises itself.
namespace errc {
inline constexpr long InvalidProcedureCall = 5;
inline constexpr long Overflow = 6;
inline constexpr long OutOfMemory = 7;
inline constexpr long SubscriptOutOfRange = 9;
inline constexpr long TypeMismatch = 13;
inline constexpr long ObjectNotSet = 91;
inline constexpr long InvalidUseOfNull = 94;
inline constexpr long CannotCreateObject = 429;
inline constexpr long NoSuchMember = 438;
inline constexpr long WrongArgumentCount = 450;
inline constexpr long DuplicateKey = 457;
}  // namespace errc

class AutomationError : public std::exception {
 public:
  AutomationError(long number, QString source, QString description);

  long Number() const { return number_; }
  const QString& Source() const { return source_; }
  const QString& Description() const { return description_; }

  const char* what() const noexcept override { return what_.c_str(); }

 private:
  long number_;
  QString source_;
  QString description_;
  std::string what_;
};

// Our own plain description of a run-time error number; empty for numbers we
// do not raise ourselves.
QString DefaultDescription(long number);

// Throws an AutomationError; an empty description takes the default text.
[[noreturn]] void Raise(long number, const QString& source = {}, const QString& description = {});

}  // namespace corvimo::automation
