// The "Fractal information" dialog: showing the current record as text rows
// and reading the edited rows back.
#include "app/fractal_info_dialog.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "app/fractal_list.h"
#include "app/state.h"
#include "platform/utf8.h"
#include "toolkit/message_overlay.h"
#include "toolkit/text_input.h"

namespace {

constexpr int kFieldLength = 40;  // characters shown and typed per row

enum class Kind { name, iterations, real };

struct Row {
    const std::string& label;
    Kind kind;
    long double FractalRecord::*real;  // for Kind::real
};

// The rows in dialog order, which is the order of the program-wide labels.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        {fractalInfoLabels[0], Kind::name, nullptr},
        {fractalInfoLabels[1], Kind::iterations, nullptr},
        {fractalInfoLabels[2], Kind::real, &FractalRecord::maxSizeSquared},
        {fractalInfoLabels[3], Kind::real, &FractalRecord::xMin},
        {fractalInfoLabels[4], Kind::real, &FractalRecord::xMax},
        {fractalInfoLabels[5], Kind::real, &FractalRecord::yMin},
        {fractalInfoLabels[6], Kind::real, &FractalRecord::yMax},
        {fractalInfoLabels[7], Kind::real, &FractalRecord::cx},
        {fractalInfoLabels[8], Kind::real, &FractalRecord::cy},
    };
    return table;
}

const Row* findRow(const std::string& label)
{
    for (const Row& row : rows())
        if (row.label == label)
            return &row;
    return nullptr;
}

// The record the open box was filled from (its place in the list, and the
// list's load count then) and the texts it showed: OK writes into that
// record, whatever is current by then, and only the rows whose text changed.
struct OpenedOn {
    int index = -1;  // none
    std::uint64_t listLoads = 0;
    std::string name;
    std::vector<std::string> labels, shown;
    // Per row, the length in characters of the text before the cut to the
    // field; 0 for a row shown whole.
    std::vector<int> cutFrom;
};
OpenedOn openedOn;

bool rowUnchanged(std::size_t i, const std::string& label, const std::string& text)
{
    return i < openedOn.labels.size() && openedOn.labels[i] == label && openedOn.shown[i] == text;
}

void report(const std::string& text)
{
    std::cout << text << std::endl;
    postMessage(text);
}

// What follows a number in a row's text, when it is more than blanks: the
// conversions stop before it, so the user is told it was ignored.
std::string ignoredAfter(const char* end)
{
    const char* rest = end;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    return *rest ? std::string(end) : std::string();
}

// The number a conversion read from `begin` to `end`, without the blanks
// before it.
std::string numberRead(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    return std::string(begin, end);
}

// Reads a row into `record`; on bad text returns why, leaving it unchanged.
// Reading stops at the first character that does not fit the number, so the
// shown "768.000000" reads back as 768; any other text left over is put in
// `ignored` (with the number read in `read`) for the caller to announce.
std::string readRow(const Row& row, const std::string& text, FractalRecord& record,
                    std::string& read, std::string& ignored)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    switch (row.kind) {
    case Kind::name:
        record.name = text;
        return {};
    case Kind::iterations: {
        errno = 0;
        const long n = std::strtol(begin, &end, 10);
        if (end == begin)
            return "is not a whole number";
        if (errno == ERANGE || n < INT_MIN || n > INT_MAX)
            return "is out of range";
        record.maxIters = static_cast<int>(n);
        // The zero decimals the row is shown with are no loss.
        const char* rest = end;
        if (*rest == '.')
            while (*++rest == '0') {
            }
        if (!ignoredAfter(rest).empty())
            ignored = end;
        read = numberRead(begin, end);
        return {};
    }
    case Kind::real: {
        errno = 0;
        const long double v = std::strtold(begin, &end);
        if (end == begin)
            return "is not a number";
        // Underflow gives a value next to 0, which stands; overflow does not.
        if (errno == ERANGE && std::fabs(v) == HUGE_VALL)
            return "is out of range";
        // Infinity and NaN would be saved, but no set file holding them loads.
        if (!std::isfinite(v))
            return "is not a finite number";
        record.*row.real = v;
        ignored = ignoredAfter(end);
        read = numberRead(begin, end);
        return {};
    }
    }
    return {};
}

// What the user should know about an edited row that was stored: that a
// row shown cut was saved shortened, or that text after its number was
// ignored. Empty when nothing was lost.
std::string editNotice(std::size_t i, const std::string& label, const std::string& text,
                       const std::string& read, const std::string& ignored)
{
    const std::string row = "Fractal information: \"" + label + "\" ";
    if (i < openedOn.cutFrom.size() && openedOn.cutFrom[i] > 0 &&
        utf8::length(text) < openedOn.cutFrom[i])
        return row + "was shortened from " + std::to_string(openedOn.cutFrom[i]) + " to " +
               std::to_string(utf8::length(text)) + " characters";
    if (!ignored.empty())
        return row + "was read as " + read + "; the text after it, \"" + ignored +
               "\", was ignored";
    return {};
}

}  // namespace

std::string infoFieldText(long double value)
{
    std::string text = formatLongDouble(value);
    if (utf8::length(text) <= kFieldLength)
        return text;
    // 21 significant digits tell any two long doubles apart.
    char shortest[64] = {};
    for (int decimals = 0; decimals <= 20; ++decimals) {
        std::snprintf(shortest, sizeof shortest, "%.*Le", decimals, value);
        if (std::strtold(shortest, nullptr) == value)
            break;
    }
    return shortest;
}

void addInfoField(const std::string& label, long double value, std::vector<std::string>& labels,
                  std::vector<std::string>& values)
{
    labels.push_back(label);
    values.push_back(infoFieldText(value));
}

bool showFractalInformation()
{
    if (infoDialog.IsOpen()) {
        report("The dialog box is already open");
        return false;
    }

    std::vector<std::string> labels, values;
    OpenedOn opened;
    {
        std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
        if (!hasCurrentFractal()) {
            report("Fractal information: there is no current fractal");
            return false;
        }
        const FractalRecord& record = fractalList[static_cast<std::size_t>(currentFractal)];
        opened.index = currentFractal;
        opened.listLoads = fractalListLoads;
        opened.name = record.name;
        for (const Row& row : rows()) {
            switch (row.kind) {
            case Kind::name:
                labels.push_back(row.label);
                values.push_back(record.name);
                break;
            case Kind::iterations:
                addInfoField(row.label, static_cast<long double>(record.maxIters), labels, values);
                break;
            case Kind::real:
                addInfoField(row.label, record.*row.real, labels, values);
                break;
            }
        }
    }

    CTextInput& box = infoDialog;
    box.Reset(mainWindow, 3, "Fractal information");
    box.entryLabels = labels;
    box.entryValues = values;
    box.maxLength = kFieldLength;
    for (std::size_t i = 0; i < box.entryValues.size(); ++i) {
        std::string& v = box.entryValues[i];
        const int length = utf8::length(v);
        opened.cutFrom.push_back(length > kFieldLength ? length : 0);
        if (length <= kFieldLength)
            continue;
        v = utf8::prefix(v, kFieldLength);
        box.cutEntries.insert(static_cast<int>(i));
    }
    opened.labels = box.entryLabels;
    opened.shown = box.entryValues;
    openedOn = opened;
    box.Measure();
    box.editText = box.entryValues[0];
    box.cursor = utf8::length(box.editText);
    box.onForm = fractalInfoCallback;
    setOkCancelButtons();

    box.Centre();
    return box.Push();
}

bool fractalInfoCallback(std::string button, std::vector<std::string> labels,
                         std::vector<std::string> values, void*)
{
    if (!button.empty() && button != "OK") {
        openedOn = {};
        return true;
    }
    if (labels.size() != values.size()) {
        report("Fractal information: the box returned " + std::to_string(labels.size()) +
               " rows but " + std::to_string(values.size()) + " values; nothing was changed");
        openedOn = {};
        return true;
    }

    {
        std::lock_guard<std::recursive_mutex> lock(fractalListMutex);
        if (openedOn.index < 0) {
            report("Fractal information: the box was not opened on a fractal; nothing was changed");
            return true;
        }
        // A load replaced the list while the box was open.
        if (openedOn.listLoads != fractalListLoads ||
            openedOn.index >= static_cast<int>(fractalList.size())) {
            report("Fractal information: a set was loaded while the box was open, so fractal " +
                   std::to_string(openedOn.index) + " (\"" + openedOn.name +
                   "\") is gone; nothing was changed");
            openedOn = {};
            return true;
        }
        // Every changed row is read into a copy first, so a bad row leaves
        // the stored record as it was. A row left as shown keeps the exact
        // value: its text is rounded to six decimals and cut to 40 characters.
        FractalRecord edited = fractalList[static_cast<std::size_t>(openedOn.index)];
        std::vector<std::string> notices;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const Row* row = findRow(labels[i]);
            if (!row || rowUnchanged(i, labels[i], values[i]))
                continue;
            std::string read, ignored;
            const std::string why = readRow(*row, values[i], edited, read, ignored);
            if (!why.empty()) {
                report("Fractal information: \"" + labels[i] + "\" " + why + ": \"" + values[i] +
                       "\"");
                // The status line goes after a while; the box keeps the
                // reason and the row in view until the row is edited.
                infoDialog.Refuse(static_cast<int>(i), "\"" + labels[i] + "\" " + why);
                return false;
            }
            notices.push_back(editNotice(i, labels[i], values[i], read, ignored));
        }
        for (const std::string& notice : notices)
            if (!notice.empty())
                report(notice);
        fractalList[static_cast<std::size_t>(openedOn.index)] = edited;
        // The edited record is the one shown and queued, even when the set
        // was stepped behind the box.
        currentFractal = openedOn.index;
        openedOn = {};
    }

    std::cout << "Fractal parameters changed" << std::endl;
    stepFractal(0, true);
    requestOneMoreFrame();
    return true;
}
