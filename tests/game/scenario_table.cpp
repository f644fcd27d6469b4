// Reads tests/scenarios.json and turns its rows into what the headless toolkit reports.
#include "scenario_table.h"

#include <exception>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/script/toolkit_script.h"

namespace {

using nlohmann::json;

bool PlayedHere(const json& row) {
    if (!row.contains("only")) return true;
    for (const json& suite : row.at("only"))
        if (suite.get<std::string>() == "game") return true;
    return false;
}

bool OnCanvas(const json& place) { return place.is_array() && place.at(0) == "canvas"; }

// What the toolkit reports for a row's action, as its contract words it: a left press on the
// canvas released inside it is a click at the release; every other press, release, notch, move
// and key reaches the game as an event of another kind.
std::vector<Event> Events(const json& row, int canvasWidth) {
    const std::string what = row.at("what").get<std::string>();
    const std::string action = row.at("do").get<std::string>();
    const bool left = row.value("button", "left") == "left";
    std::vector<Event> events;
    if (action == "click") {
        const int count = row.value("count", 1);
        for (int i = 0; i < count; ++i)
            events.push_back(left ? ClickAt(row.at("at").at(0), row.at("at").at(1))
                                  : OtherEvent());
    } else if (action == "drag") {
        const json &from = row.at("from"), &to = row.at("to");
        if (left && OnCanvas(from) && OnCanvas(to))
            events.push_back(ClickAt(to.at(1), to.at(2)));
        else
            events = {OtherEvent(), OtherEvent()};
    } else if (action == "wheel") {
        events.assign(row.at("notches").size(), OtherEvent());
    } else if (action == "moves") {
        const int every = row.at("every");
        if (every <= 0) throw std::runtime_error(what + ": `every` must be a positive step");
        events.assign((canvasWidth + every - 1) / every, OtherEvent());
    } else if (action == "keys") {
        events.assign(row.at("keys").size(), OtherEvent());
    } else {
        throw std::runtime_error(what + ": the click table has no action \"" + action + "\"");
    }
    return events;
}

// The text the dialog hands the game: null is Enter on the default text, a repeat is spelt
// out, and a paste keeps what a one-line field keeps of it, the text before its first line
// break.
std::string AnswerText(const json& row, const std::string& nextSeed) {
    const json& answer = row.at("answer");
    std::string text;
    if (answer.is_null()) {
        text = nextSeed;
    } else if (answer.is_object()) {
        const std::string piece = answer.at("repeat");
        for (int i = 0, times = answer.at("times"); i < times; ++i) text += piece;
        text += answer.at("then").get<std::string>();
    } else {
        text = answer.get<std::string>();
    }
    if (row.at("how") == "paste") text = text.substr(0, text.find_first_of("\r\n"));
    return text;
}

ScenarioTable Read(const char* path) {
    ScenarioTable table;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file) throw std::runtime_error("cannot open it");
        const json scenarios = json::parse(file);
        const json& constants = scenarios.at("constants");
        table.tile = constants.at("tile");
        table.canvasWidth = constants.at("canvas").at(0);
        table.canvasHeight = constants.at("canvas").at(1);
        table.startSeed = constants.at("start_seed");
        table.nextSeed = constants.at("next_seed");
        const int centre = table.tile / 2;
        const json& marker = constants.at("marker");
        table.marker = ClickAt(table.tile * marker.at(0).get<int>() + centre,
                               table.tile * marker.at(1).get<int>() + centre);

        for (const json& row : scenarios.at("clicks")) {
            if (!PlayedHere(row)) continue;
            ClickRow click{row.at("what").get<std::string>(), Events(row, table.canvasWidth), {}};
            for (const json& square : row.at("turns"))
                click.turns.emplace_back(square.at(0).get<int>(), square.at(1).get<int>());
            table.clicks.push_back(std::move(click));
        }
        for (const json& row : scenarios.at("seed_answers")) {
            if (!PlayedHere(row)) continue;
            AnswerRow answer{row.value("what", ""), AnswerText(row, table.nextSeed), std::nullopt};
            if (answer.what.empty()) answer.what = row.at("answer").dump();
            if (!row.at("seed").is_null()) answer.seed = row.at("seed").get<std::string>();
            table.answers.push_back(std::move(answer));
        }
    } catch (const std::exception& e) {
        table = ScenarioTable{};
        table.error = std::string(path) + ": " + e.what();
    }
    return table;
}

}  // namespace

const ScenarioTable& Scenarios() {
    static const ScenarioTable table = Read(WENDREL_SCENARIOS);
    return table;
}
