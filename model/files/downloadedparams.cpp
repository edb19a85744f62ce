/*
 * Keeps downloaded files as name and file pairs in the order added, found by a case-blind scan;
 * IndexOf's -1 passes into Files and Delete, which ignore indexes out of range.
 */
#include "model/files/downloadedparams.h"

#include "model/sysutils.h"

QString TDownloadedParams::Names(int index) const
{
    return index >= 0 && index < Count() ? m_files[index].first : QString();
}

TDataFile* TDownloadedParams::Files(int index) const
{
    return index >= 0 && index < Count() ? m_files[index].second.get() : nullptr;
}

int TDownloadedParams::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (SameText(m_files[i].first, name))
            return i;
    }
    return -1;
}

TDataFile* TDownloadedParams::Find(const QString& name) const
{
    // Rewound because an earlier reader may have left the position anywhere.
    TDataFile* file = Files(IndexOf(name));
    if (file)
        file->seek(0);
    return file;
}

int TDownloadedParams::Add(const QString& name, std::unique_ptr<TDataFile>&& file)
{
    if (Trim(name).isEmpty())
        return -1;
    // The replaced file is destroyed here and the new one goes last, so entries after it shift
    // down by one.
    Remove(name);
    m_files.emplace_back(name, std::move(file));
    return Count() - 1;
}

void TDownloadedParams::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_files.erase(m_files.begin() + index);
}

void TDownloadedParams::Remove(const QString& name)
{
    Delete(IndexOf(name));
}

void TDownloadedParams::Clear()
{
    m_files.clear();
}
