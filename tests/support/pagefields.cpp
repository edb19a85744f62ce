/*
 * Drives a page's input controls the way a user would, reads them back and reports what did not
 * come out as expected. Controls are gathered from a widget tree, leaving out the inner parts of
 * composite widgets, and brought on show by switching their enclosing tabs. They are then changed
 * by clicks, arrow keys or typed candidate texts, and read back as state strings so that any
 * difference shows. editControl takes a list of tried values from its caller; across repeated
 * calls, each after a refusal message, that list moves it on to the next untried candidate. A
 * second group fills a TPersistent tree with values derived from a seed and flattens it into
 * path-to-text maps whose differences name changed properties, while controlLayoutFaults checks
 * shown controls for overlaps and overflow on every tab.
 */
#include "support/pagefields.h"

#include "support/pageharness.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include "pages/vclspinedit.h"

#include <algorithm>
#include <set>

namespace {

// Puts text into a line edit in place of what it holds as a user does: short texts key by key, long ones
// pasted (a user does not type a hundred hex digits again).
void enterText(QLineEdit* edit, const QString& text)
{
    constexpr qsizetype kTypedLength = 16;
    if (text.size() <= kTypedLength) {
        retypeText(edit, text);
        return;
    }
    edit->setFocus();
    // selectAll before insert makes the insertion replace the whole old text instead of adding to
    // it.
    edit->selectAll();
    edit->insert(text);
}

// Parts of composite controls: the line edit of a spin or combo box, a grid's cell editor and scroll bars.
bool insideComposite(const QWidget* w, const QWidget* root)
{
    // The walk starts at the parent and stops at root, so a composite that is root itself, or lies
    // above it, does not hide w: with a spin box as root, its own line edit is still listed.
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p) || qobject_cast<const QTextEdit*>(p))
            return true;
    }
    return false;
}

// Read-only line edits, spin boxes and text editors are not fields. Combo boxes, check boxes,
// radio buttons and item views count whatever their state. Plain buttons are added by controlsOf
// only on request.
bool isField(const QWidget* w)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

QList<QWidget*> controlsOf(QWidget* root, bool buttonsToo)
{
    QList<QWidget*> controls;
    // findChildren returns all descendants, not only direct children, in its own order. Scroll
    // bars are dropped even when they sit outside any composite, such as a page's own scroll bar.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (insideComposite(w, root) || qobject_cast<QScrollBar*>(w))
            continue;
        if (isField(w) || (buttonsToo && qobject_cast<QAbstractButton*>(w)))
            controls << w;
    }
    return controls;
}

// Candidate new texts for a field that shows text: a neighbour of a number, of the last part of dotted
// numbers, else the text with a letter added; then small numbers.
QStringList nextTexts(const QString& text)
{
    // Example: "1" gives "2" and "0", then "1", "2", "10", "0"; removing the text itself and
    // duplicates leaves "2", "0", "10". An empty text starts with "01".
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    // The greedy prefix takes everything up to the last dot or comma, so only the final run of
    // digits changes: "1,5" gives "1,6" and "1,4".
    static const QRegularExpression dotted(QStringLiteral("^(.*[.,])(\\d+)$"));
    QStringList candidates;
    if (integer.match(text).hasMatch()) {
        const qint64 n = text.toLongLong();
        candidates << QString::number(n + 1) << QString::number(n - 1);
    } else if (const auto m = dotted.match(text); m.hasMatch()) {
        const qint64 last = m.captured(2).toLongLong();
        candidates << m.captured(1) + QString::number(last + 1);
        // A trailing 0 gets only the neighbour above, never -1.
        if (last > 0)
            candidates << m.captured(1) + QString::number(last - 1);
    } else if (!text.isEmpty()) {
        candidates << text + QStringLiteral("ы");
    } else {
        candidates << QStringLiteral("01");
    }
    // The small numbers close every list, so even a text with no number in it gets numeric tries
    // after its own variant.
    candidates << QStringLiteral("1") << QStringLiteral("2") << QStringLiteral("10") << QStringLiteral("0");
    candidates.removeAll(text);
    candidates.removeDuplicates();
    return candidates;
}

// Example with range 0..10 and text "10": nextTexts gives "11", "9", "1", "2", "0"; adding "1" and
// "10" and dropping "11" (out of range), "10" (the current text) and the second "1" leaves "9",
// "1", "2", "0".
QStringList spinTexts(const VclSpinEdit* spin)
{
    QStringList candidates = nextTexts(spin->Text());
    // A spin whose minimum is not below its maximum gives no range to keep to, so its candidates
    // stay unfiltered.
    if (spin->MinValue() < spin->MaxValue()) {
        candidates << QString::number(spin->MinValue() + 1) << QString::number(spin->MaxValue());
        candidates.removeIf([&](const QString& t) {
            return t.toLongLong() < spin->MinValue() || t.toLongLong() > spin->MaxValue();
        });
        candidates.removeAll(spin->Text());
        candidates.removeDuplicates();
    }
    return candidates;
}

// The numbers a refusal names ("Возможные значения: 1..4", "от 20 до 255", "2000 мс, 4000 мс"), each one
// and the one above it: values the field takes. (A line number comes along; it costs one more try.)
QStringList refusalTexts(const QString& refusal)
{
    // Only runs of digits count, so a minus sign or a decimal point is lost: "-3" gives "3" and
    // "4". Example: a message `Value "300" out of 1..255` gives "1", "2", "255", "256", since the
    // quoted 300 is removed first.
    static const QRegularExpression number(QStringLiteral("\\d+"));
    // The value refused, quoted in the message, is no candidate.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    const QString rest = QString(refusal).remove(quoted);
    QStringList candidates;
    for (auto it = number.globalMatch(rest); it.hasNext();) {
        const qint64 n = it.next().captured().toLongLong();
        candidates << QString::number(n) << QString::number(n + 1);
        // Numbers come in pairs, so the list stops after four numbers.
        if (candidates.size() >= 8)
            break;
    }
    return candidates;
}

// The first candidate not tried yet, marked as tried; empty when none is left.
QString untried(const QStringList& candidates, QStringList& tried)
{
    // A refusal that quotes the value typed would lead on for ever.
    if (tried.size() >= 12)
        return QString();
    // Candidates are taken in list order, and the one returned is appended to tried, so the next
    // call with the same list returns the next one.
    for (const QString& c : candidates) {
        if (!tried.contains(c)) {
            tried << c;
            return c;
        }
    }
    return QString();
}

bool typeInto(QWidget* control, const QString& current, QStringList candidates, QStringList& tried,
              const QString& refusal)
{
    // Numbers from the refusal go ahead of the control's own candidates, so a message that names
    // the allowed values is acted on first. Removing the current text keeps a try from retyping
    // what is already shown.
    candidates = refusalTexts(refusal) + candidates;
    candidates.removeAll(current);
    const QString text = untried(candidates, tried);
    // False once nothing untried is left, which tells the caller to stop retrying.
    if (text.isEmpty())
        return false;
    retypeText(control, text);
    // Lets the events raised by typing be handled before the caller reads the control's state.
    QCoreApplication::processEvents();
    return true;
}

// Works on the model's first row only, in the given column.
bool editCell(QAbstractItemView* view, int column, QStringList& tried, const QString& refusal)
{
    QAbstractItemModel* model = view->model();
    // A column beyond the model's columns, a missing model or an empty model gives no edit.
    if (!model || model->rowCount() == 0 || column >= model->columnCount())
        return false;
    // A grid without data (a blank row to type into) has no field to change.
    bool blank = true;
    for (int col = 0; col < model->columnCount(); ++col)
        blank = blank && model->index(0, col).data().toString().isEmpty();
    if (blank)
        return false;
    const QModelIndex cell = model->index(0, column);
    // A cell that is not editable is refused only when the view has edit triggers; a view without
    // any is handled by clicks instead, whatever the cell's flags.
    if (!(model->flags(cell) & Qt::ItemIsEditable) &&
        view->editTriggers() != QAbstractItemView::NoEditTriggers)
        return false;
    view->scrollTo(cell);
    if (view->editTriggers() == QAbstractItemView::NoEditTriggers) {
        // A grid that toggles its cells on a double click.
        if (!tried.isEmpty())
            return false;
        tried << QStringLiteral("double click");
        const QPoint at = view->visualRect(cell).center();
        // A single click and then a double click at the centre of the cell.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        return true;
    }
    const QString current = cell.data().toString();
    // Same order as typeInto: refusal numbers first, then neighbours of the cell's text.
    QStringList candidates = refusalTexts(refusal) + nextTexts(current);
    candidates.removeAll(current);
    const QString text = untried(candidates, tried);
    if (text.isEmpty())
        return false;
    // False when the cell opens no line edit; the chosen text still stays in tried.
    return typeIntoCell(view, column, text);
}

// Rows are joined by "; " and cells by "|". A cell's check state follows in square brackets and
// its background colour name in braces when the model gives them, so a toggled check or colour
// changes the string even if the text does not. Example: a row of "A" checked (2) and "B" gives
// "A[2]|B".
QString gridState(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return QString();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < model->columnCount(); ++col) {
            const QModelIndex cell = model->index(row, col);
            QString text = cell.data().toString();
            if (const QVariant check = cell.data(Qt::CheckStateRole); check.isValid())
                text += QStringLiteral("[%1]").arg(check.toInt());
            if (const QVariant back = cell.data(Qt::BackgroundRole); back.isValid())
                text += QStringLiteral("{%1}").arg(back.value<QBrush>().color().name());
            cells << text;
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QStringLiteral("; "));
}

// seed is passed by reference and increases once per writable property, through nested objects and
// collection items, so neighbouring properties get different values. For a non-negative seed,
// small lies in 2..51; example: the first property seen with seed 0 has seed 1 and small 3.
void fillPage(TPersistent& object, int& seed, int depth)
{
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (!p->writable)
            continue;
        ++seed;
        const int small = 2 + seed % 50;
        switch (p->kind) {
        case TPropKind::Integer: {
            // 32-bit integers get a value a thousand times larger (small 3 gives 3000); other
            // integer types keep small.
            const bool wide = p->intType == TIntType::S32 || p->intType == TIntType::U32;
            p->setOrd(object, wide ? small * 1000 : small);
            break;
        }
        case TPropKind::Boolean:
            p->setOrd(object, 1);
            break;
        case TPropKind::Bool32:
            // Bool32 gets -1 and Boolean gets 1.
            p->setOrd(object, -1);
            break;
        case TPropKind::Enum:
            // An enum gets ordinal 1 when it has a second value, else 0; a set gets 3 when its
            // enum has more than one value, else 1.
            p->setOrd(object, p->enumInfo->count() > 1 ? 1 : 0);
            break;
        case TPropKind::Set:
            p->setOrd(object, p->enumInfo->count() > 1 ? 3 : 1);
            break;
        case TPropKind::String:
            // Addresses the parameter files write must be addresses; any other text is free.
            if (p->name.endsWith(QLatin1StringView("IP")) || p->name.contains(QLatin1StringView("IPR")))
                p->setStr(object, QStringLiteral("10.1.%1.%2").arg(seed / 250).arg(1 + seed % 250));
            else
                p->setStr(object, QStringLiteral("Текст%1").arg(seed));
            break;
        case TPropKind::Double:
            p->setFloat(object, 1.5 + small);
            break;
        case TPropKind::IntList:
            p->setList(object, {small, 7});
            break;
        case TPropKind::Object:
            // Nested objects are filled in place at one level deeper, sharing the same seed.
            fillPage(p->object(object), seed, depth + 1);
            break;
        }
    }
    // A collection is cleared and refilled with two filled items, but only below depth 8, which
    // bounds the recursion for items that hold collections; its own properties are filled at any
    // depth.
    if (auto* collection = dynamic_cast<TCollection*>(&object); collection && depth < 8) {
        collection->Clear();
        for (int i = 0; i < 2; ++i)
            fillPage(*collection->Add(), seed, depth + 1);
    }
}

// Keys are property names joined by dots. A collection adds "path#Count" and puts its items under
// "path[i]". Example: a collection property Lines whose two items hold Port gives "Lines#Count" =
// "2", "Lines[0].Port" and "Lines[1].Port". Only writable properties are read, the same ones
// fillPage sets.
void collect(const TPersistent& object, const QString& path, QMap<QString, QString>& values)
{
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (!p->writable)
            continue;
        const QString at = path.isEmpty() ? p->name : path + QLatin1Char('.') + p->name;
        switch (p->kind) {
        case TPropKind::Integer:
        case TPropKind::Bool32:
        case TPropKind::Boolean:
        case TPropKind::Enum:
        case TPropKind::Set:
            values.insert(at, QString::number(p->getOrd(object)));
            break;
        case TPropKind::String:
            // Quotes keep an empty string apart from the "(none)" that changedProperties shows for
            // a missing path.
            values.insert(at, QLatin1Char('\'') + p->getStr(object) + QLatin1Char('\''));
            break;
        case TPropKind::Double:
            // 17 significant digits, so two different doubles never print alike.
            values.insert(at, QString::number(p->getFloat(object), 'g', 17));
            break;
        case TPropKind::IntList: {
            QStringList numbers;
            for (const qint32 n : p->getList(object))
                numbers << QString::number(n);
            // A list prints as "(3 7)".
            values.insert(at, QLatin1Char('(') + numbers.join(QLatin1Char(' ')) + QLatin1Char(')'));
            break;
        }
        case TPropKind::Object:
            collect(p->object(object), at, values);
            break;
        }
    }
    if (const auto* collection = dynamic_cast<const TCollection*>(&object)) {
        values.insert(path + QStringLiteral("#Count"), QString::number(collection->Count()));
        for (int i = 0; i < collection->Count(); ++i)
            collect(*collection->Items(i), QStringLiteral("%1[%2]").arg(path).arg(i), values);
    }
}

QRect rectIn(const QWidget* w, const QWidget* ancestor)
{
    // Gives w's geometry in ancestor's coordinates; ancestor must be one of w's ancestors for
    // mapTo.
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

// The widget an inner scroll area scrolls: its controls may lie outside the part on show.
bool isScrolledContent(const QWidget* w)
{
    // True only when w's parent is the viewport of a QAbstractScrollArea, that is, when w is the
    // widget that area scrolls.
    const QWidget* viewport = w->parentWidget();
    const auto* area =
        viewport ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

void checkShown(QWidget* root, QWidget* bounds, QStringList& faults)
{
    QList<QWidget*> shown;
    // Every visible control of non-zero size, buttons included.
    for (QWidget* w : controlsOf(root, true))
        if (w->isVisible() && !w->size().isEmpty())
            shown << w;
    // Each pair is compared once (j > i), in root coordinates. A pair where one contains the other
    // is skipped. QRect::intersects does not count rectangles that only touch edge to edge.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QRect a = rectIn(shown[i], root);
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            if (shown[i]->isAncestorOf(shown[j]) || shown[j]->isAncestorOf(shown[i]))
                continue;
            if (a.intersects(rectIn(shown[j], root)))
                faults << QStringLiteral("%1 overlaps %2").arg(controlName(shown[i]), controlName(shown[j]));
        }
        // The control is checked against each ancestor in turn, and only the first one it does not
        // fit is reported. The climb stops after bounds or after a scroll area's content widget.
        // Both are checked themselves before the stop, so a control must fit its scrolled content,
        // but that content need not fit its viewport.
        for (QWidget* p = shown[i]->parentWidget(); p; p = p->parentWidget()) {
            if (!p->rect().contains(rectIn(shown[i], p))) {
                faults << QStringLiteral("%1 sticks out of %2").arg(controlName(shown[i]), controlName(p));
                break;
            }
            if (p == bounds || isScrolledContent(p))
                break;
        }
    }
}

} // namespace

// The cell is scrolled to, focused and made current. Events are then processed, and an editor is
// opened only if none is open yet.
bool typeIntoCell(QAbstractItemView* view, int column, const QString& text, int row)
{
    QAbstractItemModel* model = view->model();
    const QModelIndex cell = model->index(row, column);
    view->scrollTo(cell);
    view->setFocus();
    view->setCurrentIndex(cell);
    QCoreApplication::processEvents();
    if (!view->indexWidget(cell))
        view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    // A cell whose editor is not a line edit is left with Escape, which closes that editor without
    // typing.
    if (!editor) {
        if (QWidget* other = view->indexWidget(cell)) {
            QTest::keyClick(other, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        return false;
    }
    enterText(editor, text);
    // A click into another cell of the row (or the row below) ends the edit, as it does for a user.
    QModelIndex other = model->index(row, column == 0 ? 1 : 0);
    if (!other.isValid())
        other = model->index(row == 0 ? 1 : 0, column);
    if (other.isValid())
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(other).center());
    else
        QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

namespace {

// The radio button checked in the group of radio (its button group, else its auto-exclusive siblings).
QAbstractButton* checkedInGroup(QRadioButton* radio)
{
    // With a button group, its checked button is returned, which may be radio itself.
    if (QButtonGroup* group = radio->group())
        return group->checkedButton();
    // Without a group, only auto-exclusive, ungrouped radio buttons that are direct children of
    // the same parent count, radio itself left out. A radio that is not auto-exclusive has no such
    // partner.
    if (!radio->autoExclusive() || !radio->parentWidget())
        return nullptr;
    for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other != radio && other->autoExclusive() && !other->group() && other->isChecked())
            return other;
    return nullptr;
}

bool isWholeNumber(const QString& text)
{
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    return integer.match(text).hasMatch();
}

// Whether a user can type the text again: no control characters (a line break aside), which keys do not give.
bool typeable(const QString& text)
{
    // QChar::isPrint is false for tabs and other control characters. An empty text counts as
    // typeable.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'\n' || c.isPrint(); });
}

// The rows of a grid whose cells a do-nothing edit retypes.
constexpr int kRetypedRows = 1;

bool retypeCells(QTableView* view)
{
    QAbstractItemModel* model = view->model();
    if (!model || model->rowCount() == 0)
        return false;
    // Two rounds of click and double click at the first cell, so a cell that flips once per round
    // ends where it began.
    if (view->editTriggers() == QAbstractItemView::NoEditTriggers) {
        // A grid that toggles its cells on a double click.
        const QModelIndex cell = model->index(0, 0);
        const QPoint at = view->visualRect(cell).center();
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
        }
        return true;
    }
    bool retyped = false;
    // Only the first kRetypedRows rows are retyped. Hidden and non-editable columns are skipped,
    // and typeIntoCell is called before the || so every cell is retyped even after one has
    // succeeded.
    for (int row = 0; row < std::min(model->rowCount(), kRetypedRows); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            if (!(model->flags(cell) & Qt::ItemIsEditable) || view->isColumnHidden(column))
                continue;
            // The edit-role text is typed back unchanged, so a working grid ends in its old state.
            // The result is true when at least one cell took the edit.
            const QString text = cell.data(Qt::EditRole).toString();
            // A cell editor ends at a line end: a text that holds one cannot be typed into a cell.
            if (typeable(text) && !text.contains(u'\n'))
                retyped = typeIntoCell(view, column, text, row) || retyped;
        }
    }
    return retyped;
}

QString withoutDecoration(QString text)
{
    // Every '&' goes, a literal "&&" included. Example: "&Port :" becomes "Port :", loses its
    // colon and is trimmed to "Port".
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// Changes field of control to another value as editControl does, then back as a user does: the radio buttons
// checked before clicked again, a box clicked again, a combo moved back to its item, a spin or a line edit
// retyped, the line added to a text editor taken away, a grid's cell in the first row typed as it was.
bool editAndChangeBack(QWidget* control, int field)
{
    // Everything needed to undo is captured before the edit: the text state, all checked radio
    // buttons in the window, the combo's index and the first-row text of the edited column.
    const QString before = controlState(control);
    QList<QRadioButton*> checked;
    for (QRadioButton* radio : control->window()->findChildren<QRadioButton*>())
        if (radio->isChecked())
            checked << radio;
    auto* combo = qobject_cast<QComboBox*>(control);
    const int index = combo ? combo->currentIndex() : -1;
    auto* view = qobject_cast<QTableView*>(control);
    const QString cell = view ? view->model()->index(0, field).data().toString() : QString();
    QStringList tried;
    // An empty tried list makes this editControl's first try; false when it could make no edit.
    if (!editControl(control, field, tried))
        return false;
    if (qobject_cast<QRadioButton*>(control)) {
        // Each radio button that was checked before and no longer is gets clicked again.
        for (QRadioButton* radio : checked)
            if (!radio->isChecked())
                radio->click();
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->click();
    } else if (combo) {
        // Arrow keys step toward the saved index, at most as many presses as the combo has items.
        for (int i = 0; i < combo->count() && combo->currentIndex() != index; ++i)
            QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    } else if (qobject_cast<VclSpinEdit*>(control) || qobject_cast<QLineEdit*>(control)) {
        retypeText(control, before);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        // editControl added a line break and a line at the end, so backspacing as many characters
        // as the text grew removes them.
        memo->moveCursor(QTextCursor::End);
        const qsizetype added = memo->toPlainText().size() - before.size();
        for (qsizetype i = 0; i < added; ++i)
            QTest::keyClick(memo, Qt::Key_Backspace);
    } else if (view) {
        // The first-row cell of the edited column gets back its saved text.
        typeIntoCell(view, field, cell);
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace

bool changeAndChangeBack(QWidget* control, int field)
{
    // A disabled control is never touched.
    if (!control->isEnabled())
        return false;
    // A field of 0 or more goes through editAndChangeBack. A negative field runs a round trip per
    // control type, which leaves the value unchanged when the control behaves.
    if (field >= 0)
        return editAndChangeBack(control, field);
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        QAbstractButton* checked = checkedInGroup(radio);
        // An already checked radio, or one with no enabled partner to click back, gives no round
        // trip.
        if (radio->isChecked() || !checked || !checked->isEnabled())
            return false;
        radio->click();
        QCoreApplication::processEvents();
        checked->click();
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        const Qt::CheckState before = box->checkState();
        // The first click always happens, then clicks go on until the state is back, three at
        // most: a two-state box takes two, a box cycling through three states takes three.
        for (int i = 0; i < 3 && (i == 0 || box->checkState() != before); ++i) {
            box->click();
            QCoreApplication::processEvents();
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const int before = combo->currentIndex();
        // Needs two items and a current one. An editable combo must show its current item's text,
        // since returning to the index alone would not bring back a typed text.
        if (combo->count() < 2 || before < 0 ||
            (combo->isEditable() && combo->currentText() != combo->itemText(before)))
            return false;
        // Moves down unless the current item is the last, then back the other way, each loop
        // bounded by the item count.
        const bool down = before + 1 < combo->count();
        combo->setFocus();
        for (int i = 0; i < combo->count() && combo->currentIndex() == before; ++i)
            QTest::keyClick(combo, down ? Qt::Key_Down : Qt::Key_Up);
        QCoreApplication::processEvents();
        for (int i = 0; i < combo->count() && combo->currentIndex() != before; ++i)
            QTest::keyClick(combo, down ? Qt::Key_Up : Qt::Key_Down);
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        if (spin->isReadOnly())
            return false;
        const QString before = spin->text();
        // Example: "5" is retyped as "6" and then as "5"; a text that is not a whole number goes
        // to "1" and back.
        const QString other =
            isWholeNumber(before) ? QString::number(before.toLongLong() + 1) : QStringLiteral("1");
        retypeText(spin, other);
        QCoreApplication::processEvents();
        retypeText(spin, before);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->isReadOnly() || !typeable(edit->text()))
            return false;
        // A line edit gets its own text entered again with nothing between, so the edit path runs
        // without a real change.
        enterText(edit, edit->text());
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        const QString before = text->toPlainText();
        if (text->isReadOnly() || !typeable(before))
            return false;
        text->setFocus();
        text->selectAll();
        // The whole text is selected and typed again. An empty editor gets a Delete key instead,
        // so it still receives a keystroke.
        if (before.isEmpty())
            QTest::keyClick(text, Qt::Key_Delete);
        else
            typeText(text, before);
    } else if (auto* view = qobject_cast<QTableView*>(control)) {
        // typeIntoCell processes events itself, so the result returns at once.
        return retypeCells(view);
    } else {
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

QStringList changeEveryFieldAndBack(QWidget* root)
{
    QStringList faults;
    // Buttons are not included. isHidden checks only an explicit hide, so controls on tabs not on
    // show are still visited and brought forward by showControl.
    for (QWidget* control : inputControls(root)) {
        if (!control->isEnabled() || control->isHidden())
            continue;
        showControl(control);
        // One round trip per field, one for each table column. Since field is never negative, each
        // goes through editAndChangeBack. A round trip that could not be made adds no entry;
        // otherwise a different state adds "name: before -> after".
        for (int field = 0; field < controlFields(control); ++field) {
            const QString before = controlState(control);
            if (changeAndChangeBack(control, field) && controlState(control) != before)
                faults << QStringLiteral("%1: %2 -> %3")
                              .arg(controlName(control), before, controlState(control));
        }
    }
    return faults;
}

bool chooseShown(QWidget* control)
{
    if (!control->isEnabled())
        return false;
    // Only a radio button that is already checked is clicked again.
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        if (!radio->isChecked())
            return false;
        radio->click();
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // Only a non-editable combo with a current item takes part.
        if (combo->currentIndex() < 0 || combo->isEditable())
            return false;
        // What the list sends when the user picks the item already shown.
        emit combo->activated(combo->currentIndex());
    } else {
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

bool typeRefusedNumber(QWidget* control, int* column, QString* typed)
{
    // Twelve digits, beyond a 32-bit int.
    static const QString farBeyond = QStringLiteral("999999999999");
    if (!control->isEnabled())
        return false;
    if (auto* spin = qobject_cast<VclSpinEdit*>(control)) {
        // A read-only spin or one without a range is left alone.
        if (spin->isReadOnly() || spin->MinValue() >= spin->MaxValue())
            return false;
        // Far beyond the spin's limit, which may say less than the field holds. A spin that takes no such
        // number as it is typed gives the field nothing to refuse.
        const QString before = spin->Text();
        retypeText(spin, farBeyond);
        // A spin that does not show the typed number gets its old text back and reports false.
        if (spin->Text() != farBeyond) {
            retypeText(spin, before);
            return false;
        }
        // column and typed are optional and may be null; column is set only for a table.
        if (typed)
            *typed = farBeyond;
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // Only an editable line edit that holds a whole number, has no validator and allows at
        // least twelve characters is used.
        if (edit->isReadOnly() || !isWholeNumber(edit->text()) || edit->maxLength() < farBeyond.size() ||
            edit->validator())
            return false;
        retypeText(edit, farBeyond);
        if (typed)
            *typed = farBeyond;
    } else if (auto* view = qobject_cast<QTableView*>(control)) {
        QAbstractItemModel* model = view->model();
        // Only the first row of a table with edit triggers is used; the first editable, visible
        // column that holds a whole number and opens a line edit gets the number.
        if (!model || model->rowCount() == 0 || view->editTriggers() == QAbstractItemView::NoEditTriggers)
            return false;
        for (int col = 0; col < model->columnCount(); ++col) {
            const QModelIndex cell = model->index(0, col);
            if (!(model->flags(cell) & Qt::ItemIsEditable) || view->isColumnHidden(col) ||
                !isWholeNumber(cell.data(Qt::EditRole).toString()))
                continue;
            // A cell whose editor is not a line edit is skipped and the next column tried.
            if (!typeIntoCell(view, col, farBeyond))
                continue;
            if (column)
                *column = col;
            if (typed)
                *typed = farBeyond;
            return true;
        }
        return false;
    } else {
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

QStringList fieldCaptions(const QWidget* control, int column)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(control)) {
        const QAbstractItemModel* model = view->model();
        if (!model)
            return {};
        // For a view: the column's header, the first row's vertical header and the first cell's
        // text, stripped, with empty ones dropped.
        QStringList names = {model->headerData(column, Qt::Horizontal).toString(),
                             model->headerData(0, Qt::Vertical).toString(),
                             model->index(0, 0).data().toString()};
        for (QString& name : names)
            name = withoutDecoration(name);
        names.removeAll(QString());
        return names;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return {withoutDecoration(button->text())};
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return {};
    // A label anywhere in the window whose buddy is the control wins outright.
    for (const QLabel* label : control->window()->findChildren<QLabel*>())
        if (label->buddy() == control)
            return {withoutDecoration(label->text())};
    // The nearest label on the control's line to its left, else the nearest one above it.
    const QRect at = rectIn(control, parent);
    const QLabel* best = nullptr;
    int bestDistance = 0;
    // Only labels that are direct children of the control's parent, with some text, are looked at.
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text().isEmpty())
            continue;
        const QRect l = rectIn(label, parent);
        int distance = -1;
        // A label counts as left of the control when it ends at or before the control's left edge
        // and their vertical spans overlap; its distance is the horizontal gap. A label above must
        // overlap horizontally and costs 10000 plus the vertical gap. So a label on the line with
        // gap 8 (8) beats one above with gap 4 (10004). On equal distances the first found stays.
        if (l.right() <= at.left() && l.bottom() >= at.top() && l.top() <= at.bottom())
            distance = at.left() - l.right();
        else if (l.bottom() <= at.top() && l.right() >= at.left() && l.left() <= at.right())
            distance = 10000 + at.top() - l.bottom();
        if (distance >= 0 && (!best || distance < bestDistance)) {
            best = label;
            bestDistance = distance;
        }
    }
    QStringList names;
    if (best)
        names << withoutDecoration(best->text());
    // The box the control sits in names what its controls set together.
    for (const QWidget* p = parent; p; p = p->parentWidget())
        if (const auto* group = qobject_cast<const QGroupBox*>(p); group && !group->title().isEmpty())
            names << withoutDecoration(group->title());
    return names;
}

QList<QWidget*> inputControls(QWidget* root)
{
    // Fields only, without plain buttons.
    return controlsOf(root, false);
}

QString controlName(const QWidget* control)
{
    // Example of the fallback: an unnamed QCheckBox with text "Log" inside a widget named pageMain
    // gives `QCheckBox "Log" in pageMain`; "?" stands in when no ancestor has a name. Button text
    // is kept as it is, '&' included.
    if (!control->objectName().isEmpty())
        return control->objectName();
    const QWidget* named = control->parentWidget();
    while (named && named->objectName().isEmpty())
        named = named->parentWidget();
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        text = QStringLiteral(" \"%1\"").arg(button->text());
    return QStringLiteral("%1%2 in %3")
        .arg(QString::fromLatin1(control->metaObject()->className()), text,
             named ? named->objectName() : QStringLiteral("?"));
}

void showControl(QWidget* control)
{
    // Outer tabs first: an inner tab widget's tabs matter only once its own tab is on show.
    QList<std::pair<QTabWidget*, QWidget*>> tabs;
    // A tab widget's page is a child of the tab widget's inner stack, so the grandparent of each
    // widget on the way up is tested, and indexOf confirms the widget is one of its pages.
    for (QWidget* w = control; w; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        QWidget* stack = parent;
        if (auto* tabWidget = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr) {
            if (tabWidget->indexOf(w) >= 0)
                tabs.prepend({tabWidget, w});
        }
    }
    for (const auto& [tabWidget, tab] : tabs) {
        // Only a tab not already current is switched, with events processed after each switch.
        if (tabWidget->currentWidget() != tab) {
            tabWidget->setCurrentWidget(tab);
            QCoreApplication::processEvents();
        }
    }
}

QString controlState(const QWidget* control)
{
    // QLineEdit is tested before spin boxes, and combos before buttons; check boxes and radio
    // buttons read "on" or "off". A combo's index is part of its state, so two items with the same
    // text stay apart. Other widgets read as an empty string.
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return spin->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return QStringLiteral("%1 #%2").arg(combo->currentText()).arg(combo->currentIndex());
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return text->toPlainText();
    if (const auto* text = qobject_cast<const QTextEdit*>(control))
        return text->toPlainText();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(control))
        return gridState(view);
    return QString();
}

int controlFields(const QWidget* control)
{
    const auto* view = qobject_cast<const QTableView*>(control);
    // A table with a model has one field per column, so zero columns means zero fields; anything
    // else has one.
    return view && view->model() ? view->model()->columnCount() : 1;
}

bool editControl(QWidget* control, int field, QStringList& tried, const QString& refusal)
{
    // How much tried holds tells which try this is. A radio button or check box gets only the
    // first try, a combo only two.
    const bool first = tried.isEmpty();
    if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        if (radio->isChecked() || !first)
            return false;
        tried << QStringLiteral("click");
        radio->click();
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        if (!first)
            return false;
        tried << QStringLiteral("click");
        box->click();
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->count() < 2 || tried.size() > 1)
            return false;
        // The first try moves down unless at the last item; the second moves the other way from
        // where the first left it. Example with three items at index 0: the first try goes to 1,
        // the second goes up back to 0, and a third is refused.
        const bool down = (combo->currentIndex() + 1 < combo->count()) == first;
        tried << QStringLiteral("arrow");
        combo->setFocus();
        // An editable list may show a text its current item does not hold: move on until the text changes.
        const QString before = combo->currentText();
        for (int i = 0; i < combo->count() && combo->currentText() == before; ++i)
            QTest::keyClick(combo, down ? Qt::Key_Down : Qt::Key_Up);
    } else if (auto* spin = qobject_cast<VclSpinEdit*>(control)) {
        QStringList candidates = spinTexts(spin);
        // Refusal numbers outside the spin's range are marked as tried in advance, so typeInto
        // skips them and takes in-range ones first.
        if (spin->MinValue() < spin->MaxValue())
            for (const QString& t : refusalTexts(refusal))
                if (t.toLongLong() < spin->MinValue() || t.toLongLong() > spin->MaxValue())
                    tried << t;
        return typeInto(spin, spin->Text(), candidates, tried, refusal);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return typeInto(edit, edit->text(), nextTexts(edit->text()), tried, refusal);
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        // A line more: the last one again (a list of entries takes it), else a word.
        const QString last = text->toPlainText().split(u'\n').last();
        QStringList lines;
        if (!last.isEmpty())
            lines << last;
        // Each line is offered once through untried; the letter comes after the repeated last
        // line.
        const QString line = untried(lines << QStringLiteral("ы"), tried);
        if (line.isEmpty())
            return false;
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        // The line goes after a line break at the end of the text.
        typeText(text, u'\n' + line);
    } else if (auto* view = qobject_cast<QTableView*>(control)) {
        // field is the table column to edit.
        return editCell(view, field, tried, refusal);
    } else {
        return false;
    }
    // Reached only by the click, arrow and text-editor paths; the other paths return earlier.
    QCoreApplication::processEvents();
    return true;
}

bool sameShown(const QString& a, const QString& b)
{
    // Besides equal texts, two texts that both read as the same base-10 integer count as one
    // value: "007" and "7".
    if (a == b)
        return true;
    // "01" typed into a field of hex bytes comes back as "01" but typed "1" as "01": the same number.
    bool okA = false;
    bool okB = false;
    const qint64 na = a.toLongLong(&okA);
    const qint64 nb = b.toLongLong(&okB);
    return okA && okB && na == nb;
}

QMap<QString, QString> propertyValues(const TPersistent& object)
{
    QMap<QString, QString> values;
    // An empty path leaves top-level property names without a prefix.
    collect(object, QString(), values);
    return values;
}

void fillWithPageValues(TPersistent& object, int seed)
{
    // seed is a copy, so the caller's value stays unchanged.
    fillPage(object, seed, 0);
}

QStringList changedProperties(const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    // A std::set of keys from both maps orders the report by path and keeps paths found in only
    // one map.
    std::set<QString> paths;
    for (auto it = before.begin(); it != before.end(); ++it)
        paths.insert(it.key());
    for (auto it = after.begin(); it != after.end(); ++it)
        paths.insert(it.key());
    QStringList changed;
    for (const QString& path : paths) {
        // A path missing on one side shows as "(none)".
        const QString a = before.value(path, QStringLiteral("(none)"));
        const QString b = after.value(path, QStringLiteral("(none)"));
        // Long lists and texts are cut: the path says where to look.
        if (a != b)
            changed << QStringLiteral("%1: %2 -> %3").arg(path, a.left(60), b.left(60));
    }
    return changed;
}

QStringList controlLayoutFaults(QWidget* root, QWidget* bounds)
{
    QStringList faults;
    // Events are processed first, so pending layout is done before geometry is read.
    QCoreApplication::processEvents();
    checkShown(root, bounds, faults);
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        // Each tab widget is brought on show first; one that is still not visible is skipped. Each
        // visible tab is made current and checked, and the last visible tab of each widget stays
        // current afterwards.
        showControl(tabs);
        if (!tabs->isVisible())
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            checkShown(root, bounds, faults);
        }
    }
    // A fault seen from several tabs is listed once.
    faults.removeDuplicates();
    return faults;
}
