// The example scripts of docs/examples, run by Python on small inputs of their own: the map they
// write agrees with the tree text, and two versions of the same data that differ by one value
// give the line the change calls for, whose node leads through the map back to the element;
// the padding they add only when asked is all that tells the padded tree from the plain one;
// and explain.py tells what the nodes stand for, those of the list of differences among them.

#include "explain/differences.h"
#include "explain/where.h"
#include "tree/comparison.h"
#include "tree/tree.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own for one test, removed after it.
class ExamplesTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(STROMY_PYTHON).empty()) {
            GTEST_SKIP() << "Python 3 is missing (Debian package python3)";
        }
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  ("stromy-examples-" + std::to_string(::getpid()) + "-" + test->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        if (!folder_.empty()) {
            fs::remove_all(folder_);
        }
    }

    // The file `name` in the test's folder, as an argument of a script.
    std::string In(const std::string& name) const { return (folder_ / name).string(); }

    // Runs `script` with `arguments`; returns what it wrote to its standard output. Python
    // writes no compiled module into the source tree (-B).
    std::string Script(const char* script, const std::vector<std::string>& arguments) const
    {
        const auto quoted = [](const fs::path& path) { return "'" + path.string() + "'"; };
        std::string command =
            quoted(STROMY_PYTHON) + " -B " + quoted(fs::path(STROMY_EXAMPLES) / script);
        for (const std::string& argument : arguments) {
            command += " " + quoted(argument);
        }
        command += " > " + quoted(folder_ / "output");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return ReadFile(folder_ / "output");
    }

    // Runs `script` with `options` on `input` with the dictionary `labels`, all in the test's
    // folder, into `name`.txt and `name`.tsv; returns the tree text.
    std::string Run(const char* script, const std::string& input, const std::string& name,
                    const std::string& labels = "labels.tsv",
                    std::vector<std::string> options = {}) const
    {
        options.insert(options.end(),
                       {"-d", In(labels), In(input), In(name + ".txt"), In(name + ".tsv")});
        Script(script, options);
        return ReadFile(folder_ / (name + ".txt"));
    }

    struct MapLine {
        std::size_t character = 0;
        std::string element; // as the map writes it, a JSON string
    };

    // The map `name`.tsv by node number.
    std::map<std::size_t, MapLine> Map(const std::string& name) const
    {
        std::map<std::size_t, MapLine> lines;
        std::istringstream in(ReadFile(folder_ / (name + ".tsv")));
        std::size_t node = 0;
        MapLine line;
        while (in >> node >> line.character) {
            in.ignore(1);
            std::getline(in, line.element);
            lines[node] = line;
        }
        return lines;
    }

    // The labels of the dictionary by their texts (JSON strings, as it writes them).
    std::map<std::string, std::int64_t> Labels(const std::string& name = "labels.tsv") const
    {
        std::map<std::string, std::int64_t> labels;
        std::istringstream in(ReadFile(folder_ / name));
        std::int64_t label = 0;
        std::string text;
        while (in >> label) {
            in.ignore(1);
            std::getline(in, text);
            labels[text] = label;
        }
        return labels;
    }

    // The map names every node of the tree text once, each at the character where its label
    // starts.
    void ExpectMapOfText(const std::string& text, const std::string& name) const
    {
        const tPole sequence = ParseSequence(text);
        const std::map<std::size_t, MapLine> map = Map(name);
        const std::size_t nodes = sequence.size() / 2;
        ASSERT_EQ(map.size(), nodes);
        std::vector<std::size_t> labels;
        for (std::size_t node = 1; node <= nodes; ++node) {
            labels.push_back(2 * (node - 1));
        }
        const std::vector<TextSpan> spans = LocateTokens(text, labels);
        for (std::size_t node = 1; node <= nodes; ++node) {
            ASSERT_EQ(map.count(node), 1u) << "node " << node;
            EXPECT_EQ(map.at(node).character, spans[node - 1].begin + 1) << "node " << node;
        }
        std::ptrdiff_t position = -1;
        EXPECT_TRUE(CheckSequence(sequence, position));
        EXPECT_EQ(static_cast<std::size_t>(position) + 1, sequence.size())
            << "pairs after the tree";
    }

    fs::path folder_;
};

TEST_F(ExamplesTest, JsonFileBecomesATreeWithItsMap)
{
    WriteFile(folder_ / "old.json",
              R"({"countries": [{"name": "Czechia", "code": "CZ"}, )"
              R"({"name": "Slovakia", "code": "SK", "tags": []}], "count": 2, "a/b~": null})");
    WriteFile(folder_ / "new.json",
              R"({"countries": [{"name": "Czechia", "code": "CZ"}, )"
              R"({"name": "Slovakia", "code": "SVK", "tags": []}], "count": 2, "a/b~": null})");
    const std::string before = Run("json_tree.py", "old.json", "old", "labels.tsv", {"--pad"});
    const std::string after = Run("json_tree.py", "new.json", "new", "labels.tsv", {"--pad"});
    ExpectMapOfText(before, "old");
    ExpectMapOfText(after, "new");
    const std::map<std::string, std::int64_t> labels = Labels();
    const std::int64_t sk = labels.at(R"("\"SK\"")");
    const std::int64_t svk = labels.at(R"("\"SVK\"")");
    const Answer answer = RunComparisonWithPlaces(before, after);
    EXPECT_EQ(answer.line, "1 " + std::to_string(sk) + " " + std::to_string(svk));
    EXPECT_EQ(Map("old").at(answer.places.node).element, R"("/countries/1/code")");
    EXPECT_EQ(Map("new").at(answer.places.secondNode).element, R"("/countries/1/code")");
    EXPECT_EQ(Map("old").at(Map("old").size()).element, R"("/a~1b~0")");
}

TEST_F(ExamplesTest, FolderBecomesATreeWithItsMap)
{
    for (const char* name : {"one", "two"}) {
        const fs::path root = folder_ / name;
        fs::create_directories(root / "src" / "empty");
        WriteFile(root / "README", "");
        WriteFile(root / "src" / "main.c", "");
        WriteFile(root / "src" / (std::string(name) == "one" ? "util.c" : "utils.c"), "");
    }
    const std::string one = Run("folder_tree.py", "one", "one", "names.tsv");
    const std::string two = Run("folder_tree.py", "two", "two", "names.tsv");
    ExpectMapOfText(one, "one");
    ExpectMapOfText(two, "two");
    const std::map<std::string, std::int64_t> labels = Labels("names.tsv");
    const Answer answer = RunComparisonWithPlaces(one, two);
    EXPECT_EQ(answer.line, "1 " + std::to_string(labels.at(R"("util.c")")) + " " +
                               std::to_string(labels.at(R"("utils.c")")));
    EXPECT_EQ(Map("one").at(answer.places.node).element, R"("src/util.c")");
    EXPECT_EQ(Map("two").at(answer.places.secondNode).element, R"("src/utils.c")");
    EXPECT_EQ(Map("one").at(1).element, R"(".")");
}

// Without --pad the tree is the data as it is, which is seldom balanced: the line is 0. With it,
// the padding is all that was added: the padded text without its pairs of the empty text's label
// (each a node of one child, so its child takes its place) is the plain text.
TEST_F(ExamplesTest, TreeIsPaddedOnlyWhenAsked)
{
    WriteFile(folder_ / "old.json", R"({"countries": [{"code": "CZ"}, {"code": "SK"}], "n": 2})");
    WriteFile(folder_ / "new.json", R"({"countries": [{"code": "CZ"}, {"code": "SVK"}], "n": 2})");
    const std::string plain = Run("json_tree.py", "old.json", "plain");
    const std::string padded = Run("json_tree.py", "old.json", "padded", "labels.tsv", {"--pad"});
    const std::string plainAfter = Run("json_tree.py", "new.json", "plainAfter");
    ExpectMapOfText(plain, "plain");
    ExpectMapOfText(padded, "padded");
    EXPECT_EQ(RunComparison(plain, plainAfter), "0");
    const std::int64_t padding = Labels().at(R"("")");
    const tPole paddedNumbers = ParseSequence(padded);
    std::vector<std::int32_t> unpadded;
    for (std::size_t index = 0; index + 1 < paddedNumbers.size(); index += 2) {
        if (paddedNumbers[index] != padding) {
            unpadded.push_back(paddedNumbers[index]);
            unpadded.push_back(paddedNumbers[index + 1]);
        }
    }
    const tPole plainNumbers = ParseSequence(plain);
    EXPECT_LT(plainNumbers.size(), paddedNumbers.size()) << "nothing was padded";
    EXPECT_EQ(unpadded, std::vector<std::int32_t>(plainNumbers.begin(), plainNumbers.end()));
}

struct ExplainRow {
    const char* name;
    std::string tree; // "plain" or "padded"
    std::vector<std::string> nodes;
    std::string output;
};

// The nodes of a small list of records, plain and padded:
//   1 {}  2 "3166-1"  3 []  4 {} CZ  5 "alpha_2"  6 "CZ"  7 "alpha_3"  8 "CZE"  9 "name"
//   10 "Czechia"  11 {} DE ... 17 "Germany"  18 {}  19 "tags"  20 []  21 7  22 "a/b~"  23 null;
// padded, 21 stands above 7 and 23 and 24 above "a/b~".
TEST_F(ExamplesTest, ExplainTellsWhatNodesStandFor)
{
    WriteFile(folder_ / "records.json",
              R"({"3166-1": [{"alpha_2": "CZ", "alpha_3": "CZE", "name": "Czechia"}, )"
              R"({"alpha_2": "DE", "alpha_3": "DEU", "name": "Germany"}, {"tags": []}, 7], )"
              R"("a/b~": null})");
    Run("json_tree.py", "records.json", "plain");
    Run("json_tree.py", "records.json", "padded", "labels.tsv", {"--pad"});
    // Said once, after the lines, when one of them names an array's element.
    const std::string counting =
        "(The sentences count children from 1, a JSON pointer an array's elements from 0.)\n";
    const std::string record =
        "node 11 (child 2 of node 3): /3166-1/1, an object of 3 members\n"
        "  is element 1 of /3166-1 (child 2 of node 3): \"alpha_2\": \"DE\", \"alpha_3\": "
        "\"DEU\"\n";
    const ExplainRow rows[] = {
        {"a value names its key and its record",
         "plain",
         {"6"},
         "node 6 (child 1 of node 5): /3166-1/0/alpha_2, the value \"CZ\" of the key \"alpha_2\"\n"
         "  in element 0 of /3166-1 (child 1 of node 3): \"alpha_2\": \"CZ\", \"alpha_3\": "
         "\"CZE\"\n" +
             counting},
        {"a member names its key and its value",
         "plain",
         {"14"},
         "node 14 (child 2 of node 11): /3166-1/1/alpha_3, the member \"alpha_3\": \"DEU\"\n"
         "  in element 1 of /3166-1 (child 2 of node 3): \"alpha_2\": \"DE\", \"alpha_3\": "
         "\"DEU\"\n" +
             counting},
        {"a record, by number and as the second child, is element 1",
         "plain",
         {"11", "3:2"},
         record + record + counting},
        {"a run of children without scalar members",
         "plain",
         {"3:3-4"},
         "node 18 (child 3 of node 3): /3166-1/2, an object of 1 member\n"
         "  is element 2 of /3166-1 (child 3 of node 3)\n"
         "node 21 (child 4 of node 3): /3166-1/3, the value 7\n"
         "  is element 3 of /3166-1 (child 4 of node 3)\n" +
             counting},
        {"digits grouped as the sentences group them",
         "plain",
         {"2\xc2\xa0"
          "1",
          "2,2"},
         "node 21 (child 4 of node 3): /3166-1/3, the value 7\n"
         "  is element 3 of /3166-1 (child 4 of node 3)\n"
         "node 22 (child 2 of node 1): /a~1b~0, the member \"a/b~\": null\n" +
             counting},
        {"the root is the whole document",
         "plain",
         {"1"},
         "node 1 (the root): (the whole document), an object of 2 members\n"},
        {"an escaped key outside the array",
         "plain",
         {"22"},
         "node 22 (child 2 of node 1): /a~1b~0, the member \"a/b~\": null\n"},
        {"padding leads to the element below it",
         "padded",
         {"21"},
         "node 21 (child 4 of node 3): padding, labelled \"\", above node 22: /3166-1/3, the "
         "value 7\n"
         "  is element 3 of /3166-1 (child 4 of node 3)\n" +
             counting},
        {"a child that is padding leads to the member below it",
         "padded",
         {"1:2"},
         "node 23 (child 2 of node 1): padding, labelled \"\", above node 25: /a~1b~0, the member "
         "\"a/b~\": null\n"},
    };
    for (const ExplainRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments{"-d", In("labels.tsv"), In(row.tree + ".txt"),
                                           In(row.tree + ".tsv")};
        arguments.insert(arguments.end(), row.nodes.begin(), row.nodes.end());
        EXPECT_EQ(Script("explain.py", arguments), row.output);
    }
}

TEST_F(ExamplesTest, ExplainNamesTheEntriesOfAFolder)
{
    fs::create_directories(folder_ / "one" / "src" / "empty");
    WriteFile(folder_ / "one" / "README", "");
    WriteFile(folder_ / "one" / "src" / "main.c", "");
    Run("folder_tree.py", "one", "one", "names.tsv");
    EXPECT_EQ(
        Script("explain.py", {"-d", In("names.tsv"), In("one.txt"), In("one.tsv"), "1", "3:1-2"}),
        "node 1 (the root): the folder .\n"
        "node 4 (child 1 of node 3): the folder src/empty\n"
        "node 5 (child 2 of node 3): the file src/main.c\n");
}

const char* KindName(ChangeKind kind)
{
    switch (kind) {
    case ChangeKind::ChangedLabel:
        return "changed";
    case ChangeKind::Removed:
        return "removed";
    case ChangeKind::Added:
        return "added";
    case ChangeKind::Moved:
        return "moved";
    case ChangeKind::ReplacedRun:
        return "replaced";
    }
    return "?";
}

// From the list of every difference to the records, for a first tree that is not balanced: each
// entry's node in each tree, explained from that tree's map, names the record the change was
// made to.
TEST_F(ExamplesTest, ListEntriesLeadThroughExplainToTheRecords)
{
    WriteFile(folder_ / "old.json",
              R"({"list": [{"code": "AUT", "n": 1}, {"code": "CAN", "n": 2}, )"
              R"({"code": "CZE", "n": 3}, {"code": "DEU", "n": 4}, {"code": "SWE", "n": 5}], )"
              R"("v": 1})");
    WriteFile(folder_ / "new.json",
              R"({"list": [{"code": "CZE", "n": 3}, {"code": "DEU", "n": 40}, )"
              R"({"code": "FIN", "n": 6}, {"code": "SWE", "n": 5}, {"code": "CAN", "n": 2}], )"
              R"("v": 1})");
    const std::string before = Run("json_tree.py", "old.json", "old");
    const std::string after = Run("json_tree.py", "new.json", "new");
    const Answer answer = RunComparisonWithPlaces(before, after);
    EXPECT_EQ(answer.line, "0");
    // The line that names the record of node `node` in the tree `name`.
    const auto record = [&](const std::string& name, std::size_t node) {
        const std::string lines = Script("explain.py", {"-d", In("labels.tsv"), In(name + ".txt"),
                                                        In(name + ".tsv"), std::to_string(node)});
        const std::size_t second = lines.find("  ", lines.find('\n')) + 2;
        return lines.substr(second, lines.find('\n', second) - second);
    };
    std::vector<std::string> explained;
    for (const Change& change : answer.differences.changes) {
        std::string entry = KindName(change.kind);
        if (change.kind != ChangeKind::Added) {
            entry += ", " + record("old", change.first.node);
        }
        if (change.kind != ChangeKind::Removed) {
            entry += ", " + record("new", change.second.node);
        }
        explained.push_back(entry);
    }
    EXPECT_EQ(explained,
              (std::vector<std::string>{
                  R"(removed, is element 0 of /list (child 1 of node 3): "code": "AUT", "n": 1)",
                  R"(moved, is element 1 of /list (child 2 of node 3): "code": "CAN", "n": 2, )"
                  R"(is element 4 of /list (child 5 of node 3): "code": "CAN", "n": 2)",
                  R"(changed, in element 3 of /list (child 4 of node 3): "code": "DEU", "n": 4, )"
                  R"(in element 1 of /list (child 2 of node 3): "code": "DEU", "n": 40)",
                  R"(added, is element 2 of /list (child 3 of node 3): "code": "FIN", "n": 6)",
              }));
}

} // namespace
