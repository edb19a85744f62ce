/*
 * Implements a small test document of stations with sensors and a relay collection, together with
 * the editor folders, property pages and frame that show and edit it. TestDoc owns all data
 * through unique_ptr and the collection; folders and pages keep raw pointers into it and change it
 * in place on rename, delete, move and apply. TestFrame registers kinds, icons, creation rules and
 * views, builds two root folders over its current document, and overrides creation, copy and move
 * for stations and sensors while counting applies, cancels and action triggers for the tests to
 * read. Saving and loading use one tab-separated line per object, where each sensor line attaches
 * to the last station read.
 */
#include "testkinds.h"

#include "editor/application.h"
#include "model/proptable.h"
#include "model/sysutils.h"

#include <QAction>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>

const TClassInfo& TestRelay::staticClassInfo()
{
    // Built once on first call; adds the Name string property and an item factory on top of the
    // base collection item's class info.
    static const TClassInfo info =
        TClassInfoBuilder<TestRelay>(QStringLiteral("TestRelay"), TCollectionItem::staticClassInfo())
            .string("Name", &TestRelay::name)
            .itemFactory()
            .build();
    return info;
}

QString TestRelay::DisplayName() const
{
    // An unnamed relay shows its position plus one, so the item at Index 0 reads as number 1.
    return name.isEmpty() ? QStringLiteral("Реле %1").arg(Index() + 1) : name;
}

const TClassInfo& TestRelays::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TestRelays>(QStringLiteral("TestRelays"), TCollection::staticClassInfo()).build();
    return info;
}

TestStation* TestDoc::addStation(const QString& name, int number)
{
    // New stations always go to the end; the returned pointer stays valid when the vector grows
    // because the station lives behind its own unique_ptr.
    stations.push_back(std::make_unique<TestStation>());
    stations.back()->name = name;
    stations.back()->number = number;
    return stations.back().get();
}

TestSensor* TestDoc::addSensor(TestStation* station, const QString& name, int channel, bool spare)
{
    // The station must be non-null; the sensor is appended to the end of that station's list and
    // keeps its address while the list grows.
    station->sensors.push_back(std::make_unique<TestSensor>());
    TestSensor* sensor = station->sensors.back().get();
    sensor->name = name;
    sensor->channel = channel;
    sensor->spare = spare;
    return sensor;
}

void TestDoc::save(const QString& fileName) const
{
    // QSaveFile writes to a temporary file and only replaces the target on commit, so an exception
    // before commit leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Не удается создать файл %1").arg(fileName));
    QTextStream out(&file);
    for (const auto& station : stations) {
        // Each station's sensor lines follow its own line, which load relies on: a sensor line
        // attaches to the last station read.
        out << "S\t" << station->name << '\t' << station->number << '\n';
        // The fourth field is written only for spare sensors; load treats any fourth field as
        // spare.
        for (const auto& sensor : station->sensors)
            out << "s\t" << sensor->name << '\t' << sensor->channel << (sensor->spare ? "\tspare" : "")
                << '\n';
    }
    // Relays come after all stations, in collection order.
    for (int i = 0; i < relays.Count(); ++i)
        out << "R\t" << relays[i]->name << '\n';
    // Flushes the stream's buffer into the save file before commit, or buffered text would be
    // lost.
    out.flush();
    if (!file.commit())
        throw Exception(QStringLiteral("Не удается записать файл %1").arg(fileName));
}

std::unique_ptr<TestDoc> TestDoc::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удается открыть файл %1").arg(fileName));
    // The document is built fresh and only returned at the end, so a throw on a bad line discards
    // it without touching any document the caller holds.
    auto doc = std::make_unique<TestDoc>();
    QTextStream in(&file);
    while (!in.atEnd()) {
        // An empty line splits into one empty field, matches no case below and throws.
        const QStringList fields = in.readLine().split(u'\t');
        // Example: "S\tNorth\t3" adds station North numbered 3; a sensor line before any station
        // and a relay line with other than exactly two fields both reach the throw.
        if (fields.size() >= 3 && fields[0] == QLatin1String("S"))
            doc->addStation(fields[1], StrToInt(fields[2]));
        else if (fields.size() >= 3 && fields[0] == QLatin1String("s") && !doc->stations.empty())
            doc->addSensor(doc->stations.back().get(), fields[1], StrToInt(fields[2]), fields.size() > 3);
        else if (fields.size() == 2 && fields[0] == QLatin1String("R"))
            doc->relays.Add()->name = fields[1];
        else
            throw Exception(QStringLiteral("Ошибка чтения файла %1").arg(fileName));
    }
    return doc;
}

QColor kindColour(int kind)
{
    // One colour per kind in TestKind order, indexed directly by kind, so kind must lie between 0
    // and kKindCount minus one.
    static const QColor colours[kKindCount] = {Qt::darkYellow, Qt::darkBlue, Qt::darkGreen,  Qt::gray,
                                               Qt::darkRed,    Qt::darkCyan, Qt::darkMagenta};
    return colours[kind];
}

namespace {

QIcon square(const QColor& colour, int size)
{
    // A transparent square with a rounded, darker-edged fill inset by one pixel; for size 16 the
    // rectangle is 13 by 13 at (1,1) with corner radius 3.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawRoundedRect(1, 1, size - 3, size - 3, size / 5, size / 5);
    return QIcon(pixmap);
}

} // namespace

// --- Folders

bool StationsFolder::HasSubfolders() const
{
    // Reports children while at least one station exists.
    return !m_doc->stations.empty();
}

void StationsFolder::LoadSubfolders()
{
    // Base loading runs first, then one station folder per station in document order.
    TRootFolder::LoadSubfolders();
    for (const auto& station : m_doc->stations)
        NewFolder<StationFolder>(this, m_doc, station.get());
}

QString StationFolder::GetCaption() const
{
    // An unnamed station with number 4 reads "Станция 4".
    return m_station->name.isEmpty() ? QStringLiteral("Станция %1").arg(m_station->number) : m_station->name;
}

void StationFolder::Rename(const QString& newName)
{
    // The model gets the new name before the base rename runs.
    m_station->name = newName;
    TFolder::Rename(newName);
}

void StationFolder::MoveItem(int delta)
{
    auto& list = m_doc->stations;
    // There is no bounds check here; the swap exchanges this station with the one delta places
    // away, for example index 2 with delta -1 swaps it with index 1, so callers need CanMoveItem
    // to have allowed it.
    const auto at =
        std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == m_station; });
    std::iter_swap(at, at + delta);
}

bool StationFolder::CanMoveItem(int delta) const
{
    const auto& list = m_doc->stations;
    const auto at =
        std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == m_station; });
    // With three stations, index 0 and delta -1 gives -1, and index 2 and delta +1 gives 3; both
    // fall outside and refuse the move.
    const auto index = at - list.begin() + delta;
    return index >= 0 && index < qsizetype(list.size());
}

QString StationFolder::GetColumnText(int id) const
{
    // Column id 1 is the number column of the stations view made in RegisterObjects.
    return id == 1 ? QString::number(m_station->number) : TFolder::GetColumnText(id);
}

void StationFolder::LoadSubfolders()
{
    TFolder::LoadSubfolders();
    for (const auto& sensor : m_station->sensors)
        NewFolder<SensorFolder>(this, m_station, sensor.get());
}

void StationFolder::Delete()
{
    // The lock is checked before anything is removed, so a locked station and its folder stay as
    // they were.
    if (m_station->locked)
        throw Exception(QStringLiteral("Станция заблокирована"));
    auto& list = m_doc->stations;
    // The erase destroys the station and all its sensors, so m_station must not be read after this
    // line.
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == m_station; }));
    TFolder::Delete();
}

void NotesFolder::LoadSubfolders()
{
    TRootFolder::LoadSubfolders();
    // The notes root holds a single collection folder over the relays, with kRelaysKind for itself
    // and kRelayKind for its items.
    NewFolder<TCollectionFolder>(this, kRelaysKind, kRelayKind, &m_doc->relays);
}

QString SensorFolder::GetColumnText(int id) const
{
    // Column id 2 is the channel column of the sensors view made in RegisterObjects.
    return id == 2 ? QString::number(m_sensor->channel) : TFolder::GetColumnText(id);
}

void SensorFolder::Delete()
{
    auto& list = m_station->sensors;
    // The erase destroys the sensor, leaving m_sensor unusable for the rest of the delete.
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == m_sensor; }));
    TFolder::Delete();
}

// --- Pages

namespace {

QPushButton* deleteButtonOf(TPropertyFrame* page)
{
    // Parented to the page, so Qt destroys it with the page.
    auto* button = new QPushButton(QStringLiteral("Удалить"), page);
    button->setObjectName(QStringLiteral("DeleteButton"));
    // Using the page as context drops the connection when the page is destroyed; a page with no
    // folder does nothing on click.
    QObject::connect(button, &QPushButton::clicked, page, [page] {
        runGuarded([page] {
            // Deletes without a question, like every page's delete button.
            if (page->Folder())
                page->Folder()->Delete();
        });
    });
    return button;
}

} // namespace

StationPage::StationPage() : nameEdit(new QLineEdit(this)), numberEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("StationPage"));
    nameEdit->setObjectName(QStringLiteral("NameEdit"));
    numberEdit->setObjectName(QStringLiteral("NumberEdit"));
    deleteButton = deleteButtonOf(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(QStringLiteral("Наименование станции:"), nameEdit);
    form->addRow(QStringLiteral("Номер станции:"), numberEdit);
    form->addRow(QString(), deleteButton);
    SetStandardLayout(form);
    // textChanged also fires for setText, so loading values in SetFolder goes through this handler
    // as well as typing.
    for (QLineEdit* edit : {nameEdit, numberEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { SetModified(true); });
}

void StationPage::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    // Only station kinds register this page, so the folder is taken to be a StationFolder.
    const TestStation* station = static_cast<StationFolder*>(folder)->station();
    nameEdit->setText(station->name);
    numberEdit->setText(QString::number(station->number));
}

void StationPage::ApplyChanges()
{
    TestStation* station = static_cast<StationFolder*>(Folder())->station();
    station->name = nameEdit->text();
    // The number text goes through StrToInt before the base apply runs.
    station->number = StrToInt(numberEdit->text());
    TPropertyFrame::ApplyChanges();
}

SensorPage::SensorPage() : nameEdit(new QLineEdit(this)), channelEdit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("SensorPage"));
    nameEdit->setObjectName(QStringLiteral("NameEdit"));
    channelEdit->setObjectName(QStringLiteral("ChannelEdit"));
    deleteButton = deleteButtonOf(this);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(QStringLiteral("Наименование датчика:"), nameEdit);
    form->addRow(QStringLiteral("Канал:"), channelEdit);
    form->addRow(QString(), deleteButton);
    SetStandardLayout(form);
    for (QLineEdit* edit : {nameEdit, channelEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { SetModified(true); });
}

void SensorPage::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    // Both sensor kinds use SensorFolder, so the cast holds for spare sensors too.
    const TestSensor* sensor = static_cast<SensorFolder*>(folder)->sensor();
    nameEdit->setText(sensor->name);
    channelEdit->setText(QString::number(sensor->channel));
}

void SensorPage::ApplyChanges()
{
    TestSensor* sensor = static_cast<SensorFolder*>(Folder())->sensor();
    sensor->name = nameEdit->text();
    sensor->channel = StrToInt(channelEdit->text());
    TPropertyFrame::ApplyChanges();
}

// --- Window

void TestFrame::RegisterObjects()
{
    // Images are added in kind order, so each image index equals its kind, which is why every
    // RegisterObject call below passes the kind as both image indices.
    for (int kind = 0; kind < kKindCount; ++kind) {
        SmallObjectImages().Add(square(kindColour(kind), 16));
        LargeObjectImages().Add(square(kindColour(kind), 32));
    }
    RegisterObject(kRootKind, QStringLiteral("Станции"), kRootKind, kRootKind);
    RegisterObject(kStationKind, QStringLiteral("Станция"), kStationKind, kStationKind);
    RegisterObject(kSensorKind, QStringLiteral("Датчик"), kSensorKind, kSensorKind);
    RegisterObject(kNotesKind, QStringLiteral("Заметки"), kNotesKind, kNotesKind);
    RegisterObject(kSpareKind, QStringLiteral("Резервный датчик"), kSpareKind, kSpareKind);
    RegisterObject(kRelaysKind, QStringLiteral("Реле"), kRelaysKind, kRelaysKind);
    RegisterObject(kRelayKind, QStringLiteral("Реле"), kRelayKind, kRelayKind);
    // Stations can only be created under the stations root, sensors only under a station.
    RegisterCreation(kStationKind, {kRootKind}, 0);
    RegisterCreation(kSensorKind, {kStationKind}, 1);
    // Two parent kinds: no fallback to a root folder.
    RegisterCreation(kSpareKind, {kStationKind, kNotesKind}, 1);
    RegisterCreation(kRelayKind, {kRelaysKind}, 2);
    // Column 0 is the caption; ids 1 and 2 reach the folders' GetColumnText overrides.
    TFolderView* stations = CreateView({{0, QStringLiteral("Наименование"), 160, Qt::AlignLeft},
                                        {1, QStringLiteral("Номер"), 70, Qt::AlignRight}});
    TFolderView* sensors = CreateView({{0, QStringLiteral("Датчик"), 160, Qt::AlignLeft},
                                       {2, QStringLiteral("Канал"), 70, Qt::AlignRight}});
    // Each view is chosen by the kind of folder whose children it lists.
    AssignView({kRootKind}, stations);
    AssignView({kStationKind}, sensors);
    AssignView({kRelaysKind}, CreateView({{0, QStringLiteral("Реле"), 160, Qt::AlignLeft}}));
}

void TestFrame::FormCreate()
{
    // Spare sensors share the sensor page with ordinary ones.
    RegisterPage<StationPage>(kStationKind);
    RegisterPage<SensorPage>(kSensorKind);
    RegisterPage<SensorPage>(kSpareKind);
    acCheckStation = new QAction(QStringLiteral("Проверить станцию"), this);
    acCheckStation->setObjectName(QStringLiteral("acCheckStation"));
    // Only counts triggers, so tests can see that an action ran.
    connect(acCheckStation, &QAction::triggered, this, [this] { ++checkCount; });
    AddObjectAction(kStationKind, acCheckStation, false);
    acSensorWizard = new QAction(QStringLiteral("Датчик по образцу..."), this);
    acSensorWizard->setObjectName(QStringLiteral("acSensorWizard"));
    connect(acSensorWizard, &QAction::triggered, this, [this] { ++wizardCount; });
    AddObjectAction(kSensorKind, acSensorWizard, true);
}

void TestFrame::CreateRootFolders()
{
    // Both root folders keep this raw pointer, so they hold only while m_doc is not replaced.
    AddRootFolder(NewFolder<StationsFolder>(this, m_doc.get()));
    AddRootFolder(NewFolder<NotesFolder>(this, m_doc.get()));
}

void TestFrame::NewDocument()
{
    m_doc = std::make_unique<TestDoc>();
}

void TestFrame::LoadDocument(const QString& fileName)
{
    // Loading into a local first means a throwing load leaves the current document in place.
    std::unique_ptr<TestDoc> loaded = TestDoc::load(fileName);
    m_doc = std::move(loaded);
}

void TestFrame::SaveDocument(const QString& fileName)
{
    // The flag is recorded before saving, so an entry is added even when save throws.
    modifiedAtSave.push_back(Modified());
    m_doc->save(fileName);
}

void TestFrame::OpenStartDocument()
{
    // A failure is tested before startFile; an empty startFile opens a new document instead of a
    // file.
    if (startFails)
        throw Exception(QStringLiteral("Стартовый документ недоступен"));
    if (startFile.isEmpty())
        NewFile();
    else
        OpenFile(startFile);
}

void TestFrame::AfterApply(TCustomFolder*)
{
    ++applyCount;
}

void TestFrame::AfterCancel(TCustomFolder*)
{
    ++cancelCount;
}

void TestFrame::CreateObject(TCustomFolder* parentFolder, int kind)
{
    // A new station is numbered one past the current count, so with two stations it gets number 3.
    if (kind == kStationKind && dynamic_cast<StationsFolder*>(parentFolder)) {
        TestStation* station = m_doc->addStation(QString(), int(m_doc->stations.size()) + 1);
        ShowFolder(NewFolder<StationFolder>(parentFolder, m_doc.get(), station));
        return;
    }
    auto* stationFolder = dynamic_cast<StationFolder*>(parentFolder);
    // The spare flag comes from the requested kind, and SensorFolder picks its own kind from that
    // flag.
    if ((kind == kSensorKind || kind == kSpareKind) && stationFolder) {
        TestStation* station = stationFolder->station();
        TestSensor* sensor = m_doc->addSensor(station, QStringLiteral("Новый датчик"), 0, kind == kSpareKind);
        ShowFolder(NewFolder<SensorFolder>(parentFolder, station, sensor));
        return;
    }
    // Every other case, relays included, goes to the base.
    TConfigFrame::CreateObject(parentFolder, kind);
}

TCustomFolder* TestFrame::CopyObject(TCustomFolder* folder, TCustomFolder* target)
{
    auto* stationFolder = dynamic_cast<StationFolder*>(folder);
    if (!stationFolder)
        return TConfigFrame::CopyObject(folder, target);
    const TestStation* source = stationFolder->station();
    // The copy is always appended to the document's end with the same number and a suffixed name,
    // and each sensor is copied as a new object.
    TestStation* copy = m_doc->addStation(source->name + QStringLiteral(" (копия)"), source->number);
    for (const auto& sensor : source->sensors)
        m_doc->addSensor(copy, sensor->name, sensor->channel, sensor->spare);
    return NewFolder<StationFolder>(target, m_doc.get(), copy);
}

void TestFrame::MoveObject(TCustomFolder* folder, TCustomFolder* target)
{
    auto* sensorFolder = dynamic_cast<SensorFolder*>(folder);
    auto* stationFolder = dynamic_cast<StationFolder*>(target);
    // Any move other than a sensor onto a station, or any move while movesSensors is clear, goes
    // to the base.
    if (!movesSensors || !sensorFolder || !stationFolder) {
        TConfigFrame::MoveObject(folder, target);
        return;
    }
    auto& from = sensorFolder->station()->sensors;
    const auto at = std::find_if(from.begin(), from.end(),
                                 [&](const auto& s) { return s.get() == sensorFolder->sensor(); });
    // The unique_ptr is moved out before its empty slot is erased, and the sensor keeps its
    // address, so the folder's sensor pointer stays valid.
    stationFolder->station()->sensors.push_back(std::move(*at));
    from.erase(at);
    // The folder must point at its new station so a later Delete erases from the right list.
    sensorFolder->setStation(stationFolder->station());
}
