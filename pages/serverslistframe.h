#pragma once

#include "editor/propertyframe.h"

class QPlainTextEdit;
class TTervix;

// The signal list of a controller, as text. The page does not interpret the lines.
class TServersListFrame : public TPropertyFrame
{
    Q_OBJECT
public:
    explicit TServersListFrame(QWidget* parent = nullptr);

    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QPlainTextEdit* Memo1;

private:
    // The bound object, looked up on every use: the window unbinds the page when the folder goes.
    TTervix* tervix() const;
    void IPEditChange();

    bool m_loading = false;
};
