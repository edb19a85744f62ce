#pragma once

// A small invented document with its object kinds, folders and pages, to run the editor window without
// the program's own kinds.

#include "editor/collectionfolder.h"
#include "editor/configframe.h"
#include "editor/folder.h"
#include "editor/propertyframe.h"
#include "model/persistent.h"

#include <QColor>
#include <QLineEdit>

#include <memory>
#include <vector>

class QPushButton;

struct TestSensor
{
    QString name;
    int channel = 0;
    bool spare = false; // spare sensors are a kind of their own that shares the sensor page
};

struct TestStation
{
    QString name;
    int number = 0;
    // A locked station refuses to be deleted.
    bool locked = false;
    std::vector<std::unique_ptr<TestSensor>> sensors;
};

// A relay lives in a collection of the model, so the framework's collection folders show it.
class TestRelay : public TCollectionItem
{
public:
    explicit TestRelay(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // "Реле" and the position for a relay without a name.
    QString DisplayName() const override;

    QString name;
};

class TestRelays : public TCollectionOf<TestRelay>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

// One line per object: "S<TAB>name<TAB>number" for a station, "s<TAB>name<TAB>channel[<TAB>spare]" for a
// sensor of the station above it, "R<TAB>name" for a relay.
class TestDoc
{
public:
    std::vector<std::unique_ptr<TestStation>> stations;
    TestRelays relays;

    TestStation* addStation(const QString& name, int number);
    TestSensor* addSensor(TestStation* station, const QString& name, int channel, bool spare = false);

    void save(const QString& fileName) const;
    static std::unique_ptr<TestDoc> load(const QString& fileName);
};

enum TestKind {
    kRootKind = 0,
    kStationKind = 1,
    kSensorKind = 2,
    kNotesKind = 3,
    kSpareKind = 4,
    kRelaysKind = 5,
    kRelayKind = 6,
    kKindCount
};

// The colour of each kind's icons, so tests can tell which image a control shows.
QColor kindColour(int kind);

class StationsFolder : public TRootFolder
{
public:
    StationsFolder(TConfigFrame* frame, TestDoc* doc) : TRootFolder(frame, kRootKind), m_doc(doc) {}
    bool HasSubfolders() const override;
    void LoadSubfolders() override;

private:
    TestDoc* m_doc;
};

class StationFolder : public TFolder
{
public:
    StationFolder(TCustomFolder* parent, TestDoc* doc, TestStation* station)
        : TFolder(parent, kStationKind), m_doc(doc), m_station(station)
    {
    }
    TestStation* station() const { return m_station; }

    // A station without a name is called by its number.
    QString GetCaption() const override;
    QString GetColumnText(int id) const override;
    bool HasSubfolders() const override { return !m_station->sensors.empty(); }
    void LoadSubfolders() override;
    bool CanRename() const override { return true; }
    void Rename(const QString& newName) override;
    bool CanDelete() const override { return true; }
    void Delete() override;
    void MoveItem(int delta) override;
    bool CanMoveItem(int delta) const override;

private:
    TestDoc* m_doc;
    TestStation* m_station;
};

class SensorFolder : public TFolder
{
public:
    SensorFolder(TCustomFolder* parent, TestStation* station, TestSensor* sensor)
        : TFolder(parent, sensor->spare ? kSpareKind : kSensorKind), m_station(station), m_sensor(sensor)
    {
    }
    TestSensor* sensor() const { return m_sensor; }
    TestStation* station() const { return m_station; }
    void setStation(TestStation* station) { m_station = station; }

    QString GetCaption() const override { return m_sensor->name; }
    QString GetColumnText(int id) const override;
    bool HasSubfolders() const override { return false; }
    // Spare sensors stay where they are until their station goes.
    bool CanDelete() const override { return !m_sensor->spare; }
    void Delete() override;

private:
    TestStation* m_station;
    TestSensor* m_sensor;
};

// Holds the relays of the document.
class NotesFolder : public TRootFolder
{
public:
    NotesFolder(TConfigFrame* frame, TestDoc* doc) : TRootFolder(frame, kNotesKind), m_doc(doc) {}
    bool HasSubfolders() const override { return true; }
    void LoadSubfolders() override;

private:
    TestDoc* m_doc;
};

// Name and number of a station; the number must be an integer.
class StationPage : public TPropertyFrame
{
    Q_OBJECT
public:
    StationPage();
    QWidget* GetNameControl() const override { return nameEdit; }
    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QLineEdit* nameEdit;
    QLineEdit* numberEdit;
    QPushButton* deleteButton;
};

// Name and channel of a sensor of either sensor kind.
class SensorPage : public TPropertyFrame
{
    Q_OBJECT
public:
    SensorPage();
    void SetFolder(TCustomFolder* folder) override;
    void ApplyChanges() override;

    QLineEdit* nameEdit;
    QLineEdit* channelEdit;
    QPushButton* deleteButton;
};

class TestFrame : public TConfigFrame
{
    Q_OBJECT
public:
    TestDoc* doc() const { return m_doc.get(); }

    void RegisterObjects() override;
    void FormCreate() override;
    void CreateRootFolders() override;
    void NewDocument() override;
    void LoadDocument(const QString& fileName) override;
    void SaveDocument(const QString& fileName) override;
    void OpenStartDocument() override;
    void AfterApply(TCustomFolder* folder) override;
    void AfterCancel(TCustomFolder* folder) override;
    // Stations and sensors are made here; relays by the base, which adds them to their collection.
    void CreateObject(TCustomFolder* parentFolder, int kind) override;
    // Stations can be copied, nothing else.
    TCustomFolder* CopyObject(TCustomFolder* folder, TCustomFolder* target) override;
    // Sensors move between stations while movesSensors is set; otherwise the base refuses every move.
    void MoveObject(TCustomFolder* folder, TCustomFolder* target) override;

    bool movesSensors = false;
    // Object commands: one in the pop-up menus of a station, one in the "Создать" menus of sensors.
    QAction* acCheckStation = nullptr;
    QAction* acSensorWizard = nullptr;
    int checkCount = 0;
    int wizardCount = 0;

    // What the start document is: a file to open, or a failure.
    QString startFile;
    bool startFails = false;
    int applyCount = 0;
    int cancelCount = 0;
    // The document flag as SaveDocument saw it.
    std::vector<bool> modifiedAtSave;

private:
    std::unique_ptr<TestDoc> m_doc;
};
