#include "automation/error.h"

namespace corvimo::automation {

AutomationError::AutomationError(long number, QString source, QString description)
    : number_(number), source_(std::move(source)), description_(std::move(description)) {
  what_ = QStringLiteral("error %1 (%2): %3").arg(number_).arg(source_, description_).toStdString();
}

QString DefaultDescription(long number) {
  switch (number) {
    case errc::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case errc::Overflow: return QStringLiteral("Number out of range for its type");
    case errc::OutOfMemory: return QStringLiteral("Not enough memory");
    case errc::SubscriptOutOfRange: return QStringLiteral("Index out of range");
    case errc::TypeMismatch: return QStringLiteral("Value of the wrong type");
    case errc::ObjectNotSet: return QStringLiteral("Object reference is empty");
    case errc::InvalidUseOfNull: return QStringLiteral("Null value used where a value is needed");
    case errc::CannotCreateObject: return QStringLiteral("No class registered under that name");
    case errc::NoSuchMember: return QStringLiteral("Object has no such member");
    case errc::WrongArgumentCount: return QStringLiteral("Wrong number of arguments");
    case errc::DuplicateKey: return QStringLiteral("Key already in the collection");
    default: return {};
  }
}

// An error raised without a source (a by-reference argument not given, a
// member asked for by no name) still says where it comes from: a host shows
// the source, and one that is empty leaves its operator nothing to go by.
void Raise(long number, const QString& source, const QString& description) {
  throw AutomationError(number, source.isEmpty() ? QStringLiteral("Corvimo") : source,
                        description.isEmpty() ? DefaultDescription(number) : description);
}

}  // namespace corvimo::automation
