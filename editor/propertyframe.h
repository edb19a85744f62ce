#pragma once

#include "editor/customfolder.h"
#include "model/persistent.h"

#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

class QAbstractButton;
class QAction;
class QLabel;
class QLayout;
class QPushButton;
class TConfigFrame;
class TCustomFolder;
class TPageScrollArea;

// The base of every property page: the window binds it once (SetConfigFrame), hands it the current folder
// (SetFolder), asks it to write its controls into the document object (ApplyChanges) or to read the object
// again (Reload). Whether edits are pending is the window's page flag; the page keeps no state of its own.
class TPropertyFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TPropertyFrame(QWidget* parent = nullptr);

    // The control that shows the object's name, so that a name typed in the tree can be copied into it.
    virtual QWidget* GetNameControl() const { return nullptr; }
    // Binds the page to folder; pages call this first, then fill their controls from the folder's object.
    virtual void SetFolder(TCustomFolder* folder) { m_folder = folder; }
    // Pages validate and store their controls (the first bad value raises), then call this to refresh the
    // folder's node and rows. A page writes only into its folder's object and what that object owns: when
    // the page raises, the window puts back whatever it stored before (ApplyPageEdits).
    virtual void ApplyChanges();
    virtual void Reload() { SetFolder(m_folder); }

    bool GetModified() const;
    void SetModified(bool value);

    // Binds Apply and Cancel to the window's commands.
    void SetConfigFrame(TConfigFrame* frame);
    TConfigFrame* ConfigFrame() const { return m_configFrame; }
    TCustomFolder* Folder() const { return m_folder; }
    // The document object of the bound folder as the class the page edits; null while the page is unbound
    // or the folder stands for an object of another class.
    template <class T> T* FolderObject() const
    {
        return m_folder ? dynamic_cast<T*>(m_folder->DataObject()) : nullptr;
    }

    // A locked page takes no input: every control is disabled except the buttons bound to the window's
    // commands, which follow their commands (buttons of the page's own actions are locked too). Unlocking
    // gives each control back the state it had; the page's own enable rules are not run again.
    void SetLocked(bool locked);
    bool Locked() const { return m_locked; }

    // The least size at which the page shows every control without scrolling.
    QSize UnscrolledSize() const;

    QLabel* Image() const { return m_image; }
    QPushButton* ApplyButton() const { return m_applyButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }

protected:
    // The usual arrangement: the kind's icon at the top left, the page's own controls beside it, Apply and
    // Cancel below them. Icon and controls scroll where the page is given less height than they take, the
    // buttons stay in sight below them. Pages that need another arrangement place the three controls
    // themselves.
    void SetStandardLayout(QLayout* content);
    // Enter applies through the default Apply button while it is enabled.
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TConfigFrame;
    // The window drops the binding when the folder is freed.
    void forgetFolder() { m_folder = nullptr; }

    void lockChildren(QWidget* parent);

    TConfigFrame* m_configFrame = nullptr;
    TCustomFolder* m_folder = nullptr;
    bool m_locked = false;
    // The controls a lock disabled, each with whether it was enabled of its own.
    std::vector<std::pair<QPointer<QWidget>, bool>> m_lockedControls;
    TPageScrollArea* m_scrollArea = nullptr;
    QWidget* m_body = nullptr;
    QLayout* m_buttonRow = nullptr;
    QLabel* m_image;
    QPushButton* m_applyButton;
    QPushButton* m_cancelButton;
};

// The button shows the action's text, tool tip and enabled state and triggers it when clicked.
void SetButtonAction(QAbstractButton* button, QAction* action);

// Enables or disables an input control (line edit, spin box, combo box, text editor, grid) and gives it
// the window background when enabled and the button face when disabled; other controls are left alone.
void SetControlEnabled(QWidget* control, bool enabled);
// Enables or disables every control inside container, nested ones included; colours stay as they are.
void EnableChildControls(QWidget* container, bool enabled);
