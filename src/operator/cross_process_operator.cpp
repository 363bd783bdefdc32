#include "operator/cross_process_operator.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QMutexLocker>
#include <memory>

#include "operator/atspi_windows.h"
#include "operator/scripted_operator.h"

namespace corvimo::scripted {

namespace {

// The cross-process operator looks in less often than the in-process one:
// each look reads the window over the bus.
constexpr int kTickMs = 50;

}  // namespace

CrossProcessOperator::CrossProcessOperator(QString program, qint64 pid, QObject* parent)
    : QObject(parent), program_(std::move(program)), pid_(pid) {}

CrossProcessOperator::~CrossProcessOperator() { Stop(); }

bool CrossProcessOperator::AddScript(const QStringList& lines, QString* error) {
  // Read here, so a script that does not read is told at once.
  ScriptedOperator check(std::make_unique<AtspiWindows>(program_, pid_));
  if (!check.AddScript(lines, error)) return false;
  script_ += lines;
  return true;
}

void CrossProcessOperator::Start() {
  if (thread_ != nullptr) return;
  error_.clear();
  thread_ = QThread::create([this] { Run(); });
  thread_->start();
}

void CrossProcessOperator::Run() {
  ScriptedOperator person(std::make_unique<AtspiWindows>(program_, pid_), kTickMs);
  person.AddScript(script_);
  person.SetStepTimeoutMs(stepTimeoutMs_);
  person.SetStopAtUnansweredMessageBox(stopAtUnansweredBox_);
  // Told in the owner's thread, in the order they happen.
  QPointer<CrossProcessOperator> self(this);
  if (progress_) {
    person.SetProgress([this, self](const QString& step) {
      QMetaObject::invokeMethod(
          this,
          [self, step] {
            if (self && self->progress_) self->progress_(step);
          },
          Qt::QueuedConnection);
    });
  }
  if (boxSeen_) {
    person.SetMessageBoxSeen([this, self](const QString& box) {
      QMetaObject::invokeMethod(
          this,
          [self, box] {
            if (self && self->boxSeen_) self->boxSeen_(box);
          },
          Qt::QueuedConnection);
    });
  }
  QThread* thread = QThread::currentThread();
  QObject::connect(&person, &ScriptedOperator::finished, &person, [this, self, thread] {
    QMetaObject::invokeMethod(
        this,
        [self] {
          if (self) Q_EMIT self->finished();
        },
        Qt::QueuedConnection);
    thread->quit();
  });
  QObject::connect(&person, &ScriptedOperator::failed, &person, [this, self, thread](const QString& why) {
    QMetaObject::invokeMethod(
        this,
        [self, why] {
          if (!self) return;
          self->error_ = why;
          Q_EMIT self->failed(why);
        },
        Qt::QueuedConnection);
    thread->quit();
  });
  {
    const QMutexLocker lock(&mutex_);
    running_ = &person;
  }
  person.Start();
  // Ends when the script is through or stopped, or when Stop quits the thread.
  QEventLoop loop;
  loop.exec();
  person.Stop();
  const QMutexLocker lock(&mutex_);
  running_ = nullptr;
}

void CrossProcessOperator::Stop() {
  if (thread_ == nullptr) return;
  thread_->quit();
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
}

void CrossProcessOperator::KeepWaiting() {
  const QMutexLocker lock(&mutex_);
  if (running_)
    QMetaObject::invokeMethod(running_.data(), &ScriptedOperator::KeepWaiting, Qt::QueuedConnection);
}

}  // namespace corvimo::scripted
