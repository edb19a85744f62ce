#pragma once

#include <QDialog>
#include <QIcon>

#include <functional>
#include <memory>

class QAction;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class TControllerSearch;
class TTervixDoc;
class TTrxFrame;
struct TNetSettings;
struct TSearchAnswer;

// "Поиск контроллеров": searches as soon as it is shown, lists every controller that answers with its
// address, MAC address, model and response time, marks those the document holds already (image 1), and
// closes with "Добавить" once the user has selected the ones to add.
class TSearchForm : public QDialog
{
    Q_OBJECT
public:
    // document marks the controllers it holds; log takes the lines the search has to report; the rows'
    // images are made from controllerImage.
    TSearchForm(const TNetSettings& settings, const TTervixDoc* document,
                std::function<void(const QString&)> log, const QIcon& controllerImage,
                QWidget* parent = nullptr);
    ~TSearchForm() override;

    TControllerSearch& Search() const { return *m_search; }
    QTreeWidget* ListView1() const { return m_listView1; }
    // The addresses of the selected rows, in list order.
    QStringList SelectedAddresses() const;

    // Runs one search: empties the list, sends, waits, marks the rows. "Поиск" is disabled meanwhile and
    // enabled again afterwards, also when the search failed.
    void bSearchClick();
    void acAddUpdate();

    // Closing the dialog in any way stops a running search at its next turn.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addRow(const TSearchAnswer& answer);
    void markKnownRows();

    const TTervixDoc* m_document;
    std::function<void(const QString&)> m_log;
    std::unique_ptr<TControllerSearch> m_search;
    QIcon m_images[2];

    QTreeWidget* m_listView1;
    QPushButton* m_bSearch;
    QPushButton* m_button1;
    QPushButton* m_cancelBtn;
    QProgressBar* m_progressBar1;
    QAction* m_acAdd;
};

// The main window's search command: the watch rests while the dialog is open, and the rows chosen become
// new controllers under "Контроллеры".
void DeviceSearch(TTrxFrame& frame);
