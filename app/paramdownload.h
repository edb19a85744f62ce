#pragma once

#include <QString>

class TDownloadedParams;
class TTrxFrame;

// "Считать параметры": reads the parameter files back from the current controller over its service port
// and imports them into its configuration. With Shift held when the transfer ends, the raw files are also
// written into the program's folder. The tree below the controller and the shown page are rebuilt from
// what was imported; the lines of the import go to the log in every case.
void ParamDownload(TTrxFrame& frame);

// Writes every file of the set, in set order, into directory under its own name (the folder of the
// program when directory is empty), replacing an older copy. Raises when a file cannot be written.
void SaveDownloadedFiles(const TDownloadedParams& files, const QString& directory);
