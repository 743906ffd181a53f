#pragma once

#include <QString>

class Session;
class TfrmMain;

// The system menu's data maintenance: backup, restore, compaction and initialisation of the
// open account set. The file work is in core (Maintenance, Initialisation); these gather the
// operator's choices, close and reopen the program's connection around a file swap and report.
namespace MaintenanceCommands {

void backup(TfrmMain &main);
void restore(TfrmMain &main);
void compact(TfrmMain &main);
void initialise(TfrmMain &main);

// The compulsory backup before an initialisation: into the backup folder under a dated name.
// Returns the file written, or empty having said why not.
QString backupBeforeChange(const Session &session);

} // namespace MaintenanceCommands
