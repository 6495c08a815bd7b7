// The batch program's pieces without a run: the options table, increment order, manifest text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "batch/increments.h"
#include "batch/manifest.h"
#include "batch/movie.h"
#include "batch/options.h"
#include "batch/progress.h"
#include "batch/stages.h"
#include "tests/support/file_test_support.h"
#include "exports/segy_writer.h"

using namespace tessik;

namespace {

// The list starts with the first real argument, with no program name ahead of it: parse({"a",
// "b"}) gives two inputs.
ParsedCommandLine parse(std::vector<std::string> args) { return parse_command_line(args); }

// Every option with "=" and with a separate value lands in its field.
TEST(BatchOptions, EveryOptionInBothForms) {
    struct Case {
        std::vector<std::string> args;
        // A plain function pointer, so the lambdas in the table must stay without captures; a
        // capturing one would not convert.
        bool (*holds)(const BatchOptions&);
    };
    // Rows for list options also check what was left out. "--figures svg,pdf" must switch png off
    // although it is on by default, so a given list replaces the default instead of adding to it.
    const std::vector<Case> cases = {
        {{"--params", "p.txt"}, [](const BatchOptions& o) { return o.params_path == "p.txt"; }},
        {{"--params=p.txt"}, [](const BatchOptions& o) { return o.params_path == "p.txt"; }},
        {{"--layers", "l.txt"}, [](const BatchOptions& o) { return o.layers_path == "l.txt"; }},
        {{"--layers=l.txt"}, [](const BatchOptions& o) { return o.layers_path == "l.txt"; }},
        {{"--out", "o"}, [](const BatchOptions& o) { return o.out_dir == "o"; }},
        {{"--out=o"}, [](const BatchOptions& o) { return o.out_dir == "o"; }},
        {{"--jobs", "3"}, [](const BatchOptions& o) { return o.jobs == 3; }},
        {{"--jobs=3"}, [](const BatchOptions& o) { return o.jobs == 3; }},
        {{"--threads", "2"}, [](const BatchOptions& o) { return o.threads == 2; }},
        {{"--segy-layout", "standard"}, [](const BatchOptions& o) { return o.segy_layout == SegyLayout::standard; }},
        {{"--segy-layout=specified"}, [](const BatchOptions& o) { return o.segy_layout == SegyLayout::specified; }},
        {{"--segy-format", "ibm"}, [](const BatchOptions& o) { return o.segy_format == SegyFormat::ibm; }},
        {{"--segy-format=ieee"}, [](const BatchOptions& o) { return o.segy_format == SegyFormat::ieee; }},
        {{"--figures", "svg,pdf"},
         [](const BatchOptions& o) { return !o.figures.png && o.figures.svg && o.figures.pdf; }},
        {{"--figures=none"}, [](const BatchOptions& o) { return !o.figures.png && !o.figures.svg && !o.figures.pdf; }},
        {{"--imaging", "psf"}, [](const BatchOptions& o) { return !o.imaging.pspi && o.imaging.psf; }},
        {{"--imaging=psf,pspi"}, [](const BatchOptions& o) { return o.imaging.pspi && o.imaging.psf; }},
        {{"--imaging=pspi"}, [](const BatchOptions& o) { return o.imaging.pspi && !o.imaging.psf; }},
        {{"--keep-grids"}, [](const BatchOptions& o) { return o.keep_grids; }},
        {{"--movie", "m.gif"}, [](const BatchOptions& o) { return o.movie_path == "m.gif"; }},
        {{"--movie=m.gif"}, [](const BatchOptions& o) { return o.movie_path == "m.gif"; }},
        {{"--movie-size", "320x200"},
         [](const BatchOptions& o) { return o.movie_width == 320 && o.movie_height == 200; }},
        {{"--force"}, [](const BatchOptions& o) { return o.force; }},
        {{"--quiet"}, [](const BatchOptions& o) { return o.quiet; }},
        {{"--progress", "plain"}, [](const BatchOptions& o) { return o.progress == ProgressStyle::plain; }},
        {{"--progress=none"}, [](const BatchOptions& o) { return o.progress == ProgressStyle::none; }},
        {{"--progress=line"}, [](const BatchOptions& o) { return o.progress == ProgressStyle::line; }},
        {{"--frame", "each"}, [](const BatchOptions& o) { return o.frame == FrameChoice::each; }},
        {{"--frame=union"}, [](const BatchOptions& o) { return o.frame == FrameChoice::union_of_all; }},
        {{"--dem-format", "yade"}, [](const BatchOptions& o) { return o.import.format == DemFormat::yade; }},
        {{"--dem-format=results"}, [](const BatchOptions& o) { return o.import.format == DemFormat::results; }},
        {{"--plane", "yz"}, [](const BatchOptions& o) { return o.import.plane == SectionPlane::yz; }},
        {{"--length-scale=0.001"}, [](const BatchOptions& o) { return o.import.length_scale == 0.001; }},
        {{"--flip-vertical"}, [](const BatchOptions& o) { return o.import.flip_vertical; }},
        {{"--layer-column", "mol"}, [](const BatchOptions& o) { return o.import.layer_column == "mol"; }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Without an input the parse would end in a usage error. Placed last, the name also shows
        // that switches such as --force do not take the next argument as a value, and that an
        // option with a value takes exactly one.
        args.push_back("model.txt");
        const ParsedCommandLine p = parse(args);
        // The options of a refused command line prove nothing, so the first row that does not
        // parse ends the test; the output names the option and the parser's message.
        ASSERT_EQ(p.action, ParsedCommandLine::Action::run) << args[0] << ": " << p.error;
        EXPECT_TRUE(c.holds(p.options)) << args[0];
        EXPECT_EQ(p.options.inputs, std::vector<std::string>{"model.txt"}) << args[0];
    }
}

TEST(BatchOptions, DefaultsWithoutOptions) {
    const ParsedCommandLine p = parse({"a", "b"});
    ASSERT_EQ(p.action, ParsedCommandLine::Action::run);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the lists with one element elsewhere do without them.
    EXPECT_EQ(p.options.inputs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.options.segy_format, SegyFormat::ieee);
    EXPECT_EQ(p.options.threads, 1);
    // 0 can come from the default alone, since "--jobs 0" is refused as outside 1 to 4096. It
    // therefore tells an absent --jobs from a given one.
    EXPECT_EQ(p.options.jobs, 0);
    EXPECT_TRUE(p.options.figures.png);
    EXPECT_TRUE(p.options.imaging.pspi && p.options.imaging.psf);
    EXPECT_FALSE(p.options.force);
}

TEST(BatchOptions, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(parse({"--help"}).action, ParsedCommandLine::Action::help);
    // --bogus alone would be a usage error, and so would the lack of an input. Help is still the
    // answer here, even with the unknown option standing after it.
    EXPECT_EQ(parse({"--jobs", "2", "--help", "--bogus"}).action, ParsedCommandLine::Action::help);
    EXPECT_EQ(parse({"--version"}).action, ParsedCommandLine::Action::version);
    for (const char* name : {"--params", "--movie", "--segy-format", "--keep-grids", "--force", "--quiet"}) {
        EXPECT_NE(help_text().find(name), std::string::npos) << name;
    }
}

// A usage error names what was wrong.
TEST(BatchOptions, UsageErrorsNameTheFault) {
    struct Case {
        std::vector<std::string> args;
        // The start of the expected message. Some rows give it in full, others stop before the
        // part that quotes the value.
        const char* message;
    };
    // Edge cases among the rows: an option at the end with nothing behind it, numbers just outside
    // the range, 1e999, which overflows a double, and values in the wrong case such as "Union". An
    // empty "--figures=" is refused as well; turning all figures off takes the word none.
    const std::vector<Case> cases = {
        {{"--bogus", "m.txt"}, "unknown option --bogus"},
        {{"-j", "m.txt"}, "unknown option -j"},
        {{"m.txt", "--params"}, "option --params needs a value (FILE)"},
        {{"m.txt", "--jobs"}, "option --jobs needs a value (N)"},
        {{"--jobs", "0", "m.txt"}, "option --jobs expects a whole number from 1 to 4096, not \"0\""},
        {{"--jobs=two", "m.txt"}, "option --jobs expects a whole number"},
        {{"--threads=-1", "m.txt"}, "option --threads expects a whole number"},
        {{"--segy-layout", "rev1", "m.txt"}, "option --segy-layout expects specified or standard, not \"rev1\""},
        {{"--segy-format=float", "m.txt"}, "option --segy-format expects ieee or ibm, not \"float\""},
        {{"--figures", "png,jpg", "m.txt"}, "option --figures expects png, svg and pdf"},
        {{"--dem-format", "pfc", "m.txt"},
         "option --dem-format expects auto, results, lammps, yade, mercury or columns, not \"pfc\""},
        {{"--plane=zx", "m.txt"}, "option --plane expects auto, xy, xz or yz, not \"zx\""},
        {{"--length-scale", "-1", "m.txt"}, "option --length-scale expects a number above zero, not \"-1\""},
        {{"--length-scale=1e999", "m.txt"}, "option --length-scale expects a number above zero"},
        {{"--layer-column=", "m.txt"}, "option --layer-column expects a column name"},
        {{"--flip-vertical=yes", "m.txt"}, "option --flip-vertical takes no value"},
        {{"--figures=", "m.txt"}, "option --figures expects png, svg and pdf"},
        {{"--imaging", "kirchhoff", "m.txt"}, "option --imaging expects pspi and psf separated by commas"},
        {{"--imaging=", "m.txt"}, "option --imaging expects pspi and psf"},
        {{"--movie-size", "100", "m.txt"}, "option --movie-size expects WIDTHxHEIGHT"},
        {{"--force=yes", "m.txt"}, "option --force takes no value"},
        {{"--out=", "m.txt"}, "option --out expects a directory name"},
        {{"--progress", "fancy", "m.txt"}, "option --progress expects line, plain or none, not \"fancy\""},
        {{"--frame=Union", "m.txt"}, "option --frame expects union or each, not \"Union\""},
        {{"--quiet"}, "no model results file or directory given"},
        {{}, "no model results file or directory given"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = parse(c.args);
        EXPECT_EQ(p.action, ParsedCommandLine::Action::usage_error) << c.message;
        // rfind with position 0 tries a match at the very start and nowhere else, so this is a
        // "starts with" test. Text after the expected part is allowed, text before it is not.
        EXPECT_EQ(p.error.rfind(c.message, 0), 0u) << "got: " << p.error;
    }
}

// After "--" even a word that is a valid option becomes an input, which lets a file whose name
// starts with a dash be given.
TEST(BatchOptions, DoubleDashEndsTheOptions) {
    const ParsedCommandLine p = parse({"--", "--force"});
    ASSERT_EQ(p.action, ParsedCommandLine::Action::run);
    EXPECT_FALSE(p.options.force);
    EXPECT_EQ(p.options.inputs, std::vector<std::string>{"--force"});
}

TEST(BatchIncrements, NumbersFromFileNames) {
    EXPECT_EQ(increment_number("run/modelresults120.txt"), 120);
    EXPECT_EQ(increment_number("modelresults7.txt"), 7);
    // Leading zeros do not make the number octal: 0042 is 42, not 34.
    EXPECT_EQ(increment_number("state_0042.txt"), 42);
    // -1 reports a name without digits. collect_increments does not pass it on: such an input
    // becomes increment 1, as the tests below show.
    EXPECT_EQ(increment_number("modelresults.txt"), -1);
}

// A directory gives its model results files in increment order, not name order; other files stay out.
TEST(BatchIncrements, DirectoryInIncrementOrder) {
    TempDir dir;
    // Sorted by name these would come as 100, 110, 20, 3. footwall20.txt has a number too, so a
    // number in the name is not enough to be taken from a directory.
    for (const char* name : {"modelresults100.txt", "modelresults20.txt", "modelresults3.txt", "notes.txt",
                             "footwall20.txt", "modelresults110.txt"}) {
        dir.write(std::string("run/") + name, "0\n");
    }
    const std::vector<IncrementInput> got = collect_increments({dir.file("run")});
    std::vector<int> numbers;
    for (const IncrementInput& in : got) {
        EXPECT_EQ(in.error, "");
        numbers.push_back(in.number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{3, 20, 100, 110}));
}

TEST(BatchIncrements, MissingRepeatedAndUnnumberedInputs) {
    TempDir dir;
    dir.write("a/modelresults5.txt", "0\n");
    dir.write("b/modelresults5.txt", "0\n");
    dir.write("modelresults.txt", "0\n");
    // The folder has to exist but hold nothing usable; a missing one would give "no such file or
    // directory" instead.
    dir.write("empty/readme", "");
    // Every input here yields one entry, failed or not, so a problem is reported in its place and
    // does not stop the others. Inputs named one by one keep the order given: number 1 stands
    // after number 5, while the contents of a directory are sorted.
    const std::vector<IncrementInput> got =
        collect_increments({dir.file("a/modelresults5.txt"), dir.file("b/modelresults5.txt"),
                            dir.file("gone/modelresults9.txt"), dir.file("modelresults.txt"), dir.file("empty")});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].error, "");
    // The first input with a number keeps it; the later one carries the error, which names the
    // path that holds the number.
    EXPECT_EQ(got[1].error, "increment 5 is already given by " + dir.file("a/modelresults5.txt"));
    EXPECT_EQ(got[2].error, "no such file or directory");
    EXPECT_EQ(got[3].error, ""); // a name without a number is increment 1
    EXPECT_EQ(got[3].number, 1);
    EXPECT_EQ(got[4].error, "no modelresults*.txt or particle files in this directory");
}

// Each snapshot of a particle file is an increment numbered by its timestep (else the file name's
// number, else 1); a directory gives its particle files of the asked format beside modelresults*.txt.
TEST(BatchIncrements, ParticleFilesGiveAnIncrementPerSnapshot) {
    TempDir dir;
    // What follows the timestep value in a LAMMPS dump, up to the column names. It is seven lines
    // long, which matters for the line number expected below.
    const std::string step =
        "ITEM: NUMBER OF ATOMS\n1\nITEM: BOX BOUNDS pp pp pp\n0 9\n0 9\n0 9\n"
        "ITEM: ATOMS id type x y z radius\n";
    // The later timestep comes first in the file, so the order of the result must come from the
    // numbers and not from the position. The last atom row has radius 0 to make the snapshot of
    // timestep 100 fail.
    dir.write("run/walls.dump",
              "ITEM: TIMESTEP\n300\n" + step + "1 1 1 2 0 1\nITEM: TIMESTEP\n100\n" + step + "1 1 1 2 0 0\n");
    // Both this file and notes.txt end in .txt, so the ending cannot decide; the content tells the
    // particle file from the plain note. With no number in its name it becomes increment 1.
    dir.write("run/spheres.txt", "#format x_y_z_r\n0 0 0 1\n");
    dir.write("run/export7.csv", "x,y,radius\n0,0,1\n");
    dir.write("run/modelresults200.txt", "0\n");
    dir.write("run/notes.txt", "made on Monday\n");
    const std::vector<IncrementInput> got = collect_increments({dir.file("run")});
    std::vector<int> numbers;
    for (const IncrementInput& in : got) {
        numbers.push_back(in.number);
    }
    // 7 is absent: without a format asked for, export7.csv is left out of a directory's
    // increments.
    EXPECT_EQ(numbers, (std::vector<int>{1, 100, 200, 300}));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].format, DemFormat::yade);
    EXPECT_EQ(got[1].error, "timestep 100, line 20: the radius 0 is not above zero");
    // The index is the place in the file, counted from 0, and not the place in the sorted result:
    // timestep 100 is the second snapshot written.
    EXPECT_EQ(got[1].snapshot.index, 1);
    EXPECT_EQ(got[2].format, DemFormat::results);
    EXPECT_EQ(got[3].error, "");
    // Timestep 300 opens the file, so its snapshot starts at offset 0 although it sorts last.
    EXPECT_EQ(got[3].snapshot.offset, 0);

    // Asking for columns narrows the directory to export7.csv: the other particle files and
    // modelresults200.txt drop out. A table without timesteps takes its number, 7, from the file
    // name.
    ParticleImport columns;
    columns.format = DemFormat::columns;
    const std::vector<IncrementInput> csv = collect_increments({dir.file("run")}, columns);
    ASSERT_EQ(csv.size(), 1u);
    EXPECT_EQ(csv[0].number, 7);
    EXPECT_EQ(csv[0].error, "");
}

// A directory named as a model results file is a failed increment with its number, whether found
// in an input directory or given by name.
TEST(BatchIncrements, DirectoryNamedAsAModelResultsFile) {
    TempDir dir;
    dir.write("run/modelresults3.txt", "0\n");
    // Writing a file below this name makes modelresults5.txt itself a directory.
    dir.write("run/modelresults5.txt/readme", "");
    const std::string named = dir.file("run/modelresults5.txt");
    // The form with a trailing slash is its own case: the last part of such a path is empty to
    // std::filesystem, yet the number 5 must still be found.
    for (const auto& inputs : {std::vector<std::string>{dir.file("run")}, std::vector<std::string>{named},
                               std::vector<std::string>{named + "/"}}) {
        const std::vector<IncrementInput> got = collect_increments(inputs);
        ASSERT_FALSE(got.empty());
        const IncrementInput& bad = got.back();
        EXPECT_EQ(bad.number, 5) << inputs[0];
        EXPECT_NE(bad.error.find("is not a model results file"), std::string::npos) << bad.error;
        // Two entries come from the input directory alone, where increment 3 is first and good.
        // When the path is named directly the single entry is both front and back, so front
        // carries the error.
        EXPECT_EQ(got.front().error.empty(), got.size() == 2) << inputs[0];
    }
}

// A comma or a quote in a field puts it in quotes, and inner quotes are doubled. Output paths
// share one field, joined by semicolons.
TEST(BatchManifest, RowsQuoteWhatNeedsQuoting) {
    IncrementRecord done;
    done.number = 20;
    done.input = "runs/a,b/modelresults20.txt";
    done.status = IncrementStatus::done;
    // In the order of the columns: export, gridding, migration, output, total. The first four add
    // up to 3.875.
    done.times = {0.5, 1.25, 2.0, 0.125, 3.875};
    done.outputs = {"Segyoutput/tessik_stack.segy", "figures/structural_model.png"};
    IncrementRecord failed;
    failed.number = 30;
    failed.input = "m30.txt";
    failed.status = IncrementStatus::failed;
    failed.message = "m30.txt: \"bad\" count";
    IncrementRecord skipped;
    skipped.number = 40;
    skipped.input = "m40.txt";
    skipped.status = IncrementStatus::skipped;
    skipped.message = "complete from an earlier run";
    // Times are written with three decimals. A failed increment shows its times, here 0.000, while
    // a skipped one leaves the five time fields blank, so it cannot be read as a run that took no
    // time.
    EXPECT_EQ(manifest_text({done, failed, skipped}),
              "increment,input,status,message,export_s,gridding_s,migration_s,output_s,total_s,outputs\n"
              "20,\"runs/a,b/modelresults20.txt\",done,,0.500,1.250,2.000,0.125,3.875,"
              "Segyoutput/tessik_stack.segy;figures/structural_model.png\n"
              "30,m30.txt,failed,\"m30.txt: \"\"bad\"\" count\",0.000,0.000,0.000,0.000,0.000,\n"
              "40,m40.txt,skipped,complete from an earlier run,,,,,,\n");
}

TEST(BatchManifest, RecordsSurviveTheTripBetweenProcesses) {
    IncrementRecord r;
    r.number = 110;
    r.input = "dir with blank/modelresults110.txt";
    r.status = IncrementStatus::failed;
    r.message = "migration failed with exit code 1: Error: x, y";
    // One third has no finite decimal or binary form, so it shows whether the encoding keeps a
    // double's full precision. Comparing manifest text could not, as that rounds to three
    // decimals; hence the exact comparison of total_s.
    r.times = {0.1, 0.2, 0.3, 0.4, 1.0 / 3.0};
    r.outputs = {"a", "b/c"};
    const IncrementRecord back = decode_record(encode_record(r));
    EXPECT_EQ(manifest_text({back}), manifest_text({r}));
    EXPECT_EQ(back.times.total_s, r.times.total_s);
    EXPECT_EQ(back.outputs, r.outputs);
    IncrementRecord none = r;
    none.outputs.clear();
    // An empty list must come back empty and not as a list with one empty name.
    EXPECT_TRUE(decode_record(encode_record(none)).outputs.empty());
    // Text that cannot be decoded counts as a failure, so a broken record does not pass for a
    // finished increment.
    EXPECT_EQ(decode_record("garbage").status, IncrementStatus::failed);
    for (IncrementStatus status : {IncrementStatus::done, IncrementStatus::skipped, IncrementStatus::failed}) {
        IncrementRecord each = r;
        each.status = status;
        EXPECT_EQ(decode_record(encode_record(each)).status, status) << status_name(status);
    }
    // A status text that no process writes is a failure, not a finished increment.
    std::string odd = encode_record(r);
    odd.replace(odd.find("failed"), 6, "finished");
    EXPECT_EQ(decode_record(odd).status, IncrementStatus::failed);
}

TEST(BatchProgress, LineShowsCountsRunningAndTimeLeft) {
    Progress p;
    p.total = 10;
    p.done = 4;
    p.failed = 1;
    p.running = {{50, "migration"}, {60, "gridding"}};
    // The time left is the mean time per done increment times the number still open: 80 s / 4 = 20
    // s, times 6 is 120 s. The failed one is already counted in done; counted apart it would give
    // 1:20.
    EXPECT_EQ(progress_line(p, 80.0), "[4/10] 1 failed running 50 (migration) 60 (gridding), elapsed 1:20, left ~2:00");
    p.running.clear();
    // With nothing done there is no mean to work from, so the line drops the time left. An empty
    // running map drops that part as well.
    p.done = 0;
    EXPECT_EQ(progress_line(p, 5.0), "[0/10] 1 failed, elapsed 0:05");
}

// The redrawn line stays shorter than the terminal: on an 80-column terminal a longer line wraps
// and every redraw leaves a line behind. Fewer running increments are named before anything is cut.
TEST(BatchProgress, LineFitsTheTerminalWidth) {
    Progress p;
    p.total = 12;
    p.done = 3;
    for (int n : {40, 50, 60, 70, 80, 90}) {
        p.running[n] = "migration";
    }
    const struct {
        int width;
        const char* line;
    } cases[] = {
        {0,
         "[3/12] running 40 (migration) 50 (migration) 60 (migration) 70 (migration) +2 more, elapsed 1:00, left "
         "~3:00"},
        {80, "[3/12] running 40 (migration) 50 (migration) +4 more, elapsed 1:00, left ~3:00"},
        {50, "[3/12] running 6, elapsed 1:00, left ~3:00"},
        {20, "[3/12] running 6, e"},
    };
    for (const auto& c : cases) {
        p.width = c.width;
        const std::string line = progress_line(p, 60.0);
        EXPECT_EQ(line, c.line) << c.width;
        if (c.width > 0) {
            // Strictly shorter, so at most 79 characters on 80 columns. Width 0 is left out
            // because no line could pass.
            EXPECT_LT(line.size(), static_cast<std::size_t>(c.width)) << c.width;
        }
    }
}

// The movie reads the migrated sections back from the SEG-Y files, in either sample format.
// The stage log gathers the notes of increments that run side by side, each note whole.
TEST(BatchStageLog, NotesOfConcurrentIncrementsStayWhole) {
    TempDir out;
    append_stage_log(out.path, "first\n");
    EXPECT_EQ(read_whole_file(stage_log_path(out.path)), "first\n") << "created when missing";
    // A long run of one letter makes mixing visible: a line holding both letters, or a piece of a
    // note, equals neither a nor b.
    const std::string a(5000, 'a');
    const std::string b(5000, 'b');
    std::vector<std::thread> writers;
    for (const std::string* note : {&a, &b}) {
        // The pointer is captured by value because the loop variable changes before the threads
        // finish; out outlives them and can be captured by reference.
        writers.emplace_back([&out, note] {
            for (int i = 0; i < 20; ++i) {
                append_stage_log(out.path, *note + "\n");
            }
        });
    }
    // All writers must end before the log is read, and a std::thread destroyed without a join
    // would end the program.
    for (std::thread& t : writers) {
        t.join();
    }
    std::istringstream log(read_whole_file(stage_log_path(out.path)));
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "first");
    int lines = 0;
    while (std::getline(log, line)) {
        EXPECT_TRUE(line == a || line == b) << "a note cut by another";
        ++lines;
    }
    // Two writers with 20 notes each. The count catches lost notes, which the comparison of the
    // lines alone would miss.
    EXPECT_EQ(lines, 40);
}

TEST(BatchRecovery, ReplacementsCutByAKillAreCompletedOrUndone) {
    // The states a kill leaves at each step of an increment's replacement (and of older runs),
    // with the increment that must stand afterwards: "old", "new" or none.
    struct Case {
        const char* name;
        // Which of these exist before recovery: increment_5, .increment_5.old,
        // .increment_5.partial and .increment_5.ready.
        bool final_dir, old_dir, partial, ready;
        const char* expected; // the mark file the increment holds afterwards; "" for no increment
    };
    // The ready mark decides. With it, the partial folder is whole and recovery finishes the
    // replacement; without it, a partial folder is thrown away and the old result stays, or
    // returns from .old. With no partial folder left, increment_5 is already the new result and
    // just the remains go.
    const Case cases[] = {
        {"cut while working", true, false, true, false, "old"},
        {"cut while working, no old result", false, false, true, false, ""},
        {"marked whole", true, false, true, true, "new"},
        {"old result set aside", false, true, true, true, "new"},
        {"new result in place", true, true, false, true, "new"},
        {"old result removed, mark left", true, false, false, true, "new"},
        {"between the renames, unmarked", false, true, true, false, "old"},
        {"old result left beside the new", true, true, false, false, "new"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string out = dir.file("out");
        // The mark text tells afterwards which folder ended up as increment_5, since a rename
        // keeps the content.
        auto make = [&](const std::string& name, const char* mark) {
            std::filesystem::create_directories(out + "/" + name + "/Segyoutput");
            write_text_file(out + "/" + name + "/Segyoutput/mark.txt", mark);
        };
        if (c.final_dir) {
            make("increment_5", c.partial ? "old" : "new"); // the new one once the work was moved
        }
        if (c.old_dir) {
            make(".increment_5.old", "old");
        }
        if (c.partial) {
            make(".increment_5.partial", "new");
        }
        if (c.ready) {
            write_text_file(out + "/.increment_5.ready", "");
        }
        std::filesystem::create_directories(out);
        // Leftovers outside increment 5 that must go in each case: a half-written manifest under a
        // temporary name, and a plain file where the name suggests a folder.
        write_text_file(out + "/.manifest.csv.tmp-Ab12Cd", "cut");
        write_text_file(out + "/.increment_7.partial", "not a folder");
        recover_output_folder(out);
        if (c.expected[0] == '\0') {
            EXPECT_FALSE(increment_complete(out, 5)) << c.name;
        } else {
            // Stops here if the increment is missing, as the next line reads a file inside it.
            ASSERT_TRUE(increment_complete(out, 5)) << c.name;
            EXPECT_EQ(read_whole_file(out + "/increment_5/Segyoutput/mark.txt"), c.expected) << c.name;
        }
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            left.push_back(entry.path().filename().string());
        }
        const std::vector<std::string> expected_left =
            c.expected[0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{"increment_5"};
        // At most one name is expected, so the unspecified order of directory_iterator does not
        // matter.
        EXPECT_EQ(left, expected_left) << c.name << ": nothing of the earlier runs is left";
    }
}

TEST(BatchMovie, SectionsReadBackFromSegyInBothFormats) {
    TempDir dir;
    // Each value is a short binary fraction, such as 0.15625 = 5/32, that IBM and IEEE single
    // precision both hold exactly. That allows the comparison below to be exact.
    const std::vector<float> grid = {1.0f, -118.625f, 0.15625f, 0.0f, -2.5f, 96.0f}; // 3 samples x 2 traces
    for (SegyFormat format : {SegyFormat::ibm, SegyFormat::ieee}) {
        const std::string path = dir.file("s" + std::to_string(segy_format_code(format)) + ".segy");
        // Writer and reader both return an error text, with the empty string for success.
        ASSERT_EQ(write_segy(
                      path, {{grid.data(), 3, 2}, 15.0f, SegyDomain::depth, {}, {}, format, SegyLayout::specified, {}}),
                  "");
        Grid<float> section;
        ASSERT_EQ(read_segy_section(path, section), "");
        EXPECT_EQ(section.rows, 3u);
        EXPECT_EQ(section.cols, 2u);
        EXPECT_EQ(section.values, grid) << "format " << segy_format_code(format);
    }
    // Shorter than the 3600 bytes that the text header (3200) and the binary header (400) of a
    // SEG-Y file take.
    dir.write("short.segy", std::string(3000, ' '));
    // Filled with a size and value unlike any section here, so the checks show that a failed read
    // leaves the caller's grid as it was.
    Grid<float> untouched(7, 1, 2.5f);
    EXPECT_NE(read_segy_section(dir.file("short.segy"), untouched), "");
    EXPECT_EQ(untouched.rows, 7u);
    EXPECT_EQ(untouched.values, std::vector<float>(7, 2.5f));
    EXPECT_NE(read_segy_section(dir.file("missing.segy"), untouched), "");
}

} // namespace
