#pragma once

// A small invented document with its object kinds, folders and pages, to run the editor window without
// the program's own kinds.

#include "editor/configframe.h"
#include "editor/folder.h"
#include "editor/propertyframe.h"

#include <QColor>

#include <memory>
#include <vector>

class QLineEdit;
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
    std::vector<std::unique_ptr<TestSensor>> sensors;
};

// One line per object: "S<TAB>name<TAB>number" for a station, "s<TAB>name<TAB>channel[<TAB>spare]" for a
// sensor of the station above it.
class TestDoc
{
public:
    std::vector<std::unique_ptr<TestStation>> stations;

    TestStation* addStation(const QString& name, int number);
    TestSensor* addSensor(TestStation* station, const QString& name, int channel, bool spare = false);

    void save(const QString& fileName) const;
    static std::unique_ptr<TestDoc> load(const QString& fileName);
};

enum TestKind { kRootKind = 0, kStationKind = 1, kSensorKind = 2, kNotesKind = 3, kSpareKind = 4 };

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

    QString GetCaption() const override { return m_station->name; }
    QString GetColumnText(int id) const override;
    bool HasSubfolders() const override { return !m_station->sensors.empty(); }
    void LoadSubfolders() override;
    bool CanDelete() const override { return true; }
    void Delete() override;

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

    QString GetCaption() const override { return m_sensor->name; }
    QString GetColumnText(int id) const override;
    bool HasSubfolders() const override { return false; }
    bool CanDelete() const override { return true; }
    void Delete() override;

private:
    TestStation* m_station;
    TestSensor* m_sensor;
};

class NotesFolder : public TRootFolder
{
public:
    explicit NotesFolder(TConfigFrame* frame) : TRootFolder(frame, kNotesKind) {}
    bool HasSubfolders() const override { return false; }
};

// Name and number of a station; the number must be an integer.
class StationPage : public TPropertyFrame
{
    Q_OBJECT
public:
    StationPage();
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
