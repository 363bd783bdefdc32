#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

// The processes of one job, found by what they were given: the agent
// programs serving a host whose environment names the job's folder (the host
// hands its registry hive there on; bus activation makes the agent no child
// of ours), and the host programs started with the job's folder as --out.
// The agent program's launcher is no process of any job.
QList<pid_t> AgentProcessesOfJob(const QString& jobFolder);
QList<pid_t> HostProcessesOfJob(const QString& jobFolder);
