#pragma once

#include "model/files/datafile.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The parameter files read back from one controller, each under its file name. Names are kept as given
// and looked up ignoring letter case.
class TDownloadedParams
{
public:
    TDownloadedParams() = default;
    TDownloadedParams(const TDownloadedParams&) = delete;
    TDownloadedParams& operator=(const TDownloadedParams&) = delete;

    int Count() const { return int(m_files.size()); }
    // Empty outside 0..Count-1.
    QString Names(int index) const;
    // Null outside 0..Count-1.
    TDataFile* Files(int index) const;
    int IndexOf(const QString& name) const;
    // The file of that name rewound to its start, or null.
    TDataFile* Find(const QString& name) const;
    // Stores the file under the name, replacing a file of the same name, and returns its index. A name
    // that is blank after trimming is refused with -1, and `file` then stays with the caller.
    int Add(const QString& name, std::unique_ptr<TDataFile>&& file);
    // Nothing happens outside 0..Count-1.
    void Delete(int index);
    void Remove(const QString& name);
    void Clear();

private:
    std::vector<std::pair<QString, std::unique_ptr<TDataFile>>> m_files;
};
