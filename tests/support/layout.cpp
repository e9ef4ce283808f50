/*
 * Turns the text of "xrandr --query" into a Layout, reads one output's numbers back out of it, and
 * runs the xrandr commands that light a second output. ReadLayout packs a lit output into one
 * "NAME WxH+X+Y" string, and OutputGeometry relies on exactly that form.
 */
#include "layout.h"
#include "command.h"
#include "wait.h"

#include <cstdio>
#include <sstream>

std::ostream &operator<<(std::ostream &out, const Layout &layout) {
    out << "screen " << layout.screen << ", primary " << layout.primary << ":";
    for (const auto &output : layout.outputs)
        out << " " << output;
    return out;
}

Layout ReadLayout() {
    Layout layout;
    const CommandResult query = RunCommand({"xrandr", "--query"}, patience);
    for (const std::string &line : LinesOf(query.output)) {
        std::istringstream words(line);
        std::string name, state, word;
        words >> name >> state;
        if (name == "Screen") {
            const size_t at = line.find("current ");
            // The 8 is the length of "current ": from "current 1024 x 768, maximum" this takes
            // "1024 x 768", up to the comma.
            if (at != std::string::npos)
                layout.screen = line.substr(at + 8, line.find(',', at) - at - 8);
            continue;
        }
        // Compared as a whole word, since "disconnected" contains "connected".
        if (state != "connected") continue;
        words >> word;
        if (word == "primary") {
            layout.primary = name;
            words >> word;
        }
        // A lit output gives its geometry next, WxH+X+Y.
        if (word.find('+') != std::string::npos) layout.outputs.push_back(name + " " + word);
    }
    return layout;
}

bool OutputGeometry(const Layout &layout, const std::string &name, int &x, int &y, int &width,
                    int &height) {
    for (const auto &output : layout.outputs) {
        // The added space keeps DUMMY1 from matching DUMMY10; position 0 restricts the search to
        // the start.
        if (output.rfind(name + " ", 0) != 0) continue;
        // "DUMMY1 1024x768+1024+0" gives width 1024, height 768, x 1024, y 0.
        return std::sscanf(output.c_str() + name.size() + 1, "%dx%d+%d+%d", &width, &height, &x,
                           &y) == 4;
    }
    return false;
}

::testing::AssertionResult TurnOnSecondOutput(const std::string &primary) {
    // The order matters: DUMMY1 must have the mode added before it can be switched to it.
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{"xrandr", "--addmode", "DUMMY1", "1024x768"},
          {"xrandr", "--output", "DUMMY1", "--mode", "1024x768", "--right-of", "DUMMY0"},
          {"xrandr", "--output", primary, "--primary"}}) {
        const CommandResult result = RunCommand(command, patience);
        if (result.exitCode == 0) continue;
        std::string words;
        for (const std::string &word : command)
            words += (words.empty() ? "" : " ") + word;
        return ::testing::AssertionFailure()
               << words << " ended with " << result.exitCode << ": " << result.output;
    }
    return ::testing::AssertionSuccess();
}
