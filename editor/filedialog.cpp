/*
 * Shows the file, directory and text-input dialogs through a dialog service that can be replaced.
 * DialogService returns the installed service or a built-in static one, and SetDialogService
 * installs another and returns the one it replaces. TFileDialog::Execute hands its request to the
 * current service and stores an accepted path back into that request. Filters written as
 * description|patterns pairs become Qt's ";;"-separated name filters.
 */
#include "editor/filedialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace {

TDialogService* g_installed = nullptr;

// Splits on ';', dropping empty pieces, trims each pattern and maps "*.*" to "*", joined by
// spaces: "*.txt; *.*" becomes "*.txt *".
QString qtPatterns(const QString& patterns)
{
    QStringList list = patterns.split(u';', Qt::SkipEmptyParts);
    for (QString& p : list) {
        p = p.trimmed();
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
    }
    return list.join(u' ');
}

} // namespace

std::optional<QString> TDialogService::ExecuteFileDialog(const TFileDialogRequest& request, QWidget* parent)
{
    QFileDialog dialog(parent, request.title);
    const bool save = request.kind == TFileDialogRequest::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a file that does not exist yet; opening only an existing one.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.filter.isEmpty())
        dialog.setNameFilter(ToQtNameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultExt);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (!request.fileName.isEmpty()) {
        const QFileInfo info(request.fileName);
        // A bare file name has path ".", so the dialog keeps its own starting directory; only an
        // explicit folder moves it.
        if (!info.path().isEmpty() && info.path() != QLatin1String("."))
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> TDialogService::SelectDirectory(const QString& prompt, const QString& directory,
                                                       QWidget* parent)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, prompt, directory);
    // An empty result means the user cancelled.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> TDialogService::InputQuery(const QString& caption, const QString& prompt,
                                                  const QString& value, QWidget* parent)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    // Only a cancel gives nullopt; an accepted empty text comes back as an empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

TDialogService& DialogService()
{
    static TDialogService real;
    return g_installed ? *g_installed : real;
}

TDialogService* SetDialogService(TDialogService* service)
{
    return std::exchange(g_installed, service);
}

QString ToQtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Reads description/pattern pairs; a trailing description without patterns is skipped.
    // "Text|*.txt|All|*.*" gives "Text (*.txt);;All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = qtPatterns(parts[i + 1]);
        // "Конфигурация TERVIX (*.tvx)" already shows its pattern, and Qt takes the patterns from the
        // last parentheses: append them only when the description does not end with them.
        if (description.endsWith(QStringLiteral("(%1)").arg(patterns)))
            filters << description;
        else
            filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

bool TFileDialog::Execute(QWidget* parent)
{
    const std::optional<QString> chosen = DialogService().ExecuteFileDialog(m_request, parent);
    if (!chosen)
        return false;
    // A later Execute starts from the file chosen here.
    m_request.fileName = *chosen;
    return true;
}
