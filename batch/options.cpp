// Parsing of tessikbatch's command line: long options with "=" or a separate value, one table.
#include "batch/options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace tessik {

namespace {

using Setter = std::function<std::string(BatchOptions&, const std::string&)>; // "" or the complaint

// Stores the value in a text field; an empty value is refused with when_empty unless it is nullptr.
Setter text_option(std::string BatchOptions::*field, const char* when_empty = nullptr) {
    // field is a pointer to member, so one closure body serves the plain text options of
    // BatchOptions. Both returns are spelled as std::string because a lambda without a declared
    // return type needs the same type from each. With when_empty null an empty value is stored, as
    // for --params and --layers, where "" means the default.
    return [field, when_empty](BatchOptions& o, const std::string& v) {
        if (v.empty() && when_empty != nullptr) {
            return std::string(when_empty);
        }
        o.*field = v;
        return std::string();
    };
}

// Sets a flag field.
Setter flag_option(bool BatchOptions::*field) {
    return [field](BatchOptions& o, const std::string&) {
        o.*field = true;
        return std::string();
    };
}

// Stores the value named by the text, one of names; else "expects a, b or c, not ...".
template <typename T>
Setter choice_option(T BatchOptions::*field, std::vector<std::pair<const char*, T>> names) {
    // names is captured by copy because the closure outlives this call: it sits in the static
    // option table. The loop builds the list for the complaint while it searches, so a match
    // returns before the text is needed.
    return [field, names](BatchOptions& o, const std::string& v) {
        std::string listed;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (v == names[i].first) {
                o.*field = names[i].second;
                return std::string();
            }
            listed += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i].first);
        }
        return "expects " + listed + ", not \"" + v + "\"";
    };
}

// One row drives both the parser and the help text. A null value makes the option a flag, which
// then refuses "=value". set may be empty only where parse_command_line returns before calling it,
// as for help and version: calling an empty std::function throws.
struct OptionRow {
    const char* name;  // without the leading "--"
    const char* value; // value placeholder for the help text; nullptr for a flag
    const char* help;
    Setter set;
};

[[nodiscard]] std::string parse_count(const std::string& text, int low, int high, int& out) {
    // strtol reports overflow through errno and does not reset it, so a leftover error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test, since strtol then leaves end on the terminator and returns 0.
    // For "12x" end stops at the x, so trailing text is refused. The range is checked on the long,
    // before the cast, so the value fits an int.
    if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) {
        return "expects a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
               text + "\"";
    }
    out = static_cast<int>(v);
    return "";
}

// Sets the flags named in a comma-separated list (each name once or more) and clears the others;
// false on a name that is not in names.
[[nodiscard]] bool parse_name_list(const std::string& text, const std::vector<std::pair<const char*, bool*>>& names) {
    // Choices are collected here first and the targets written only after the whole list has
    // matched, so "png,foo" changes no flag.
    std::vector<bool> chosen(names.size(), false);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::size_t k = 0;
        while (k < names.size() && item != names[k].first) {
            ++k;
        }
        // Empty items match no name, so "", "png," and "png,,svg" all fail. A list that passes
        // therefore turns on at least one flag.
        if (k == names.size()) {
            return false;
        }
        chosen[k] = true;
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        *names[k].second = chosen[k];
    }
    return true;
}

[[nodiscard]] std::string parse_figures(const std::string& text, FigureFormats& f) {
    // The name list gets pointers into this copy, so f changes only on success. The list replaces
    // the earlier choice instead of adding to it: --figures svg turns the default png off.
    FigureFormats chosen = f;
    if (text == "none") {
        f = FigureFormats{false, false, false};
        return "";
    }
    if (!parse_name_list(text, {{"png", &chosen.png}, {"svg", &chosen.svg}, {"pdf", &chosen.pdf}})) {
        return "expects png, svg and pdf separated by commas, or none, not \"" + text + "\"";
    }
    f = chosen;
    return "";
}

// Naming formats drops the default: "vtk" alone leaves segy off, which parse_command_line then
// refuses together with --movie. There is no word for no format at all, so at least one stays on.
[[nodiscard]] std::string parse_exports(const std::string& text, ExportFormats& e) {
    ExportFormats chosen = e;
    if (!parse_name_list(text, {{"segy", &chosen.segy}, {"netcdf", &chosen.netcdf}, {"vtk", &chosen.vtk}})) {
        return "expects segy, netcdf and vtk separated by commas, not \"" + text + "\"";
    }
    e = chosen;
    return "";
}

[[nodiscard]] std::string parse_imaging(const std::string& text, ImagingRoutes& routes) {
    ImagingRoutes chosen = routes;
    if (!parse_name_list(text, {{"pspi", &chosen.pspi}, {"psf", &chosen.psf}})) {
        return "expects pspi and psf separated by commas, not \"" + text + "\"";
    }
    routes = chosen;
    return "";
}

[[nodiscard]] std::string parse_size(const std::string& text, int& w, int& h) {
    const std::size_t x = text.find('x');
    // Both numbers go to locals, so a bad height does not leave a new width behind. The split is
    // at the first x: "640x480x2" hands "480x2" to parse_count, which refuses it.
    int a = 0, b = 0;
    if (x == std::string::npos || !parse_count(text.substr(0, x), 64, 8192, a).empty() ||
        !parse_count(text.substr(x + 1), 64, 8192, b).empty()) {
        return "expects WIDTHxHEIGHT in pixels, each from 64 to 8192, not \"" + text + "\"";
    }
    w = a;
    h = b;
    return "";
}

const std::vector<OptionRow>& option_table() {
    // Built once, on the first call, and constant afterwards, so the row pointers from find_option
    // stay valid. The order here is the order in the help text. Rows that write straight into a
    // BatchOptions member can use the factories above; the lambdas cover number ranges, lists,
    // values with their own parse function and members nested in import.
    static const std::vector<OptionRow> rows = {
        {"help", nullptr, "show this text and exit", nullptr},
        {"version", nullptr, "show the version and exit", nullptr},
        {"params", "FILE", "parameter file (default: the viewer's default parameters)",
         text_option(&BatchOptions::params_path)},
        {"layers", "FILE", "layer property table (default: the default layer table)",
         text_option(&BatchOptions::layers_path)},
        {"out", "DIR", "output directory (default: batch-output)",
         text_option(&BatchOptions::out_dir, "expects a directory name")},
        {"jobs", "N", "increments processed side by side (default: the cores divided by --threads)",
         [](BatchOptions& o, const std::string& v) { return parse_count(v, 1, 4096, o.jobs); }},
        {"threads", "N", "threads of one increment (default 1)",
         [](BatchOptions& o, const std::string& v) { return parse_count(v, 1, 4096, o.threads); }},
        {"segy-layout", "specified|standard", "SEG-Y header layout (default: specified)",
         [](BatchOptions& o, const std::string& v) {
             if (!parse_segy_layout(v, o.segy_layout)) {
                 return "expects specified or standard, not \"" + v + "\"";
             }
             return std::string();
         }},
        {"segy-format", "ieee|ibm", "SEG-Y sample format (default: ieee)",
         choice_option(&BatchOptions::segy_format, {{"ieee", SegyFormat::ieee}, {"ibm", SegyFormat::ibm}})},
        {"figures", "png,svg,pdf|none", "figure formats (default: png)",
         [](BatchOptions& o, const std::string& v) { return parse_figures(v, o.figures); }},
        {"imaging", "pspi,psf", "imaging routes: PSPI migration, PSF imaging (default: both)",
         [](BatchOptions& o, const std::string& v) { return parse_imaging(v, o.imaging); }},
        {"export", "segy,netcdf,vtk", "result formats of every increment (default: segy)",
         [](BatchOptions& o, const std::string& v) { return parse_exports(v, o.exports); }},
        {"netcdf-combined", nullptr, "also OUT/tessik_run.nc, every increment along one dimension (implies netcdf)",
         flag_option(&BatchOptions::netcdf_combined)},
        {"keep-grids", nullptr, "keep every increment's processing grids", flag_option(&BatchOptions::keep_grids)},
        {"movie", "FILE.gif", "write an animated GIF of the sequence",
         text_option(&BatchOptions::movie_path, "expects a file name")},
        {"movie-size", "WIDTHxHEIGHT", "frame size of the movie in pixels (default 960x720)",
         [](BatchOptions& o, const std::string& v) { return parse_size(v, o.movie_width, o.movie_height); }},
        {"dem-format", "auto|results|lammps|yade|mercury|columns",
         "format of the model files (default: auto, by their first bytes)",
         [](BatchOptions& o, const std::string& v) {
             if (!parse_dem_format(v, o.import.format)) {
                 return "expects auto, results, lammps, yade, mercury or columns, not \"" + v + "\"";
             }
             return std::string();
         }},
        {"plane", "auto|xy|xz|yz",
         "section plane of particle files, horizontal axis first (default: the two varying axes of a 2-D run, "
         "else xz)",
         [](BatchOptions& o, const std::string& v) {
             if (!parse_section_plane(v, o.import.plane)) {
                 return "expects auto, xy, xz or yz, not \"" + v + "\"";
             }
             return std::string();
         }},
        {"length-scale", "S", "multiply every length of particle files by S (default 1)",
         [](BatchOptions& o, const std::string& v) {
             if (!parse_length_scale(v, o.import.length_scale)) {
                 return "expects a number above zero, not \"" + v + "\"";
             }
             return std::string();
         }},
        {"flip-vertical", nullptr, "the particle files' vertical axis points down",
         [](BatchOptions& o, const std::string&) {
             // flag_option takes a pointer to a direct member of BatchOptions and cannot reach
             // this flag inside import, hence the lambda.
             o.import.flip_vertical = true;
             return std::string();
         }},
        {"layer-column", "NAME", "column of the layer numbers (default: type, matId, xi or layer by format)",
         [](BatchOptions& o, const std::string& v) {
             if (v.empty()) {
                 return std::string("expects a column name");
             }
             o.import.layer_column = v;
             return std::string();
         }},
        {"force", nullptr, "redo increments that are already complete", flag_option(&BatchOptions::force)},
        {"quiet", nullptr, "no progress, only failures", flag_option(&BatchOptions::quiet)},
        {"progress", "line|plain|none",
         "progress as one redrawn line, a line per increment, or none (default: line on a terminal)",
         choice_option(
             &BatchOptions::progress,
             {{"line", ProgressStyle::line}, {"plain", ProgressStyle::plain}, {"none", ProgressStyle::none}})},
        {"frame", "union|each",
         "grid every increment in the frame of them all, or each in its own (default: union for several)",
         choice_option(&BatchOptions::frame, {{"union", FrameChoice::union_of_all}, {"each", FrameChoice::each}})},
    };
    return rows;
}

const OptionRow* find_option(const std::string& name) {
    for (const OptionRow& row : option_table()) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

ParsedCommandLine usage_error(const std::string& message) {
    ParsedCommandLine p;
    p.action = ParsedCommandLine::Action::usage_error;
    p.error = message;
    return p;
}

} // namespace

const char* usage_line() { return "usage: tessikbatch [options] MODEL_FILE|DIRECTORY..."; }

std::string help_text() {
    std::string text = std::string(usage_line()) +
                       "\n\nRuns the seismic processing of every increment of a DEM run: element export, gridding,\n"
                       "modelling and migration or PSF imaging, the SEG-Y files, the parameter summary and figures,\n"
                       "into OUT/increment_<N>/, with OUT/manifest.csv. A directory stands for its modelresults*.txt\n"
                       "and particle files (LAMMPS/LIGGGHTS dumps, YADE textExt, MercuryDPM .data; column files with\n"
                       "--dem-format columns); each snapshot of a particle file is an increment.\n\n"
                       "Options:\n";
    for (const OptionRow& row : option_table()) {
        std::string left = std::string("  --") + row.name;
        if (row.value) {
            left += std::string(" ") + row.value;
        }
        // The help column starts at 34. "  --jobs N" is 10 characters and is padded; "
        // --segy-layout specified|standard" is exactly 34, which leaves no space before the text,
        // so its help goes on the next line, indented by the same 34.
        if (left.size() < 34) {
            left.resize(34, ' ');
        } else {
            left += "\n" + std::string(34, ' ');
        }
        text += left + row.help + "\n";
    }
    return text;
}

// Walks the arguments once, from left to right, and stops at the first error. An option's setter
// runs as soon as it is read, so a repeated option keeps its last value; rules that join two
// options wait until after the loop. Inputs may stand between options.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    bool options_done = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes inputs: everything after "--", a lone "-" and whatever does not begin with two
        // dashes. The inner test then refuses single-dash words such as "-j", which are inputs
        // only after "--".
        if (options_done || arg.size() < 2 || arg.compare(0, 2, "--") != 0 || arg == "-") {
            if (!options_done && arg.size() > 1 && arg[0] == '-' && arg != "-") {
                return usage_error("unknown option " + arg);
            }
            parsed.options.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        // The split is at the first "=", so "--out=a=b" gives the value "a=b". arg starts with two
        // dashes, so eq is at least 2 and eq - 2 cannot wrap.
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
        const OptionRow* row = find_option(name);
        if (row == nullptr) {
            return usage_error("unknown option --" + name);
        }
        // help and version end the parse here: later arguments are not looked at, no input is
        // required, and the empty setters of their rows are not called.
        if (name == "help") {
            parsed.action = ParsedCommandLine::Action::help;
            return parsed;
        }
        if (name == "version") {
            parsed.action = ParsedCommandLine::Action::version;
            return parsed;
        }
        std::string value;
        if (row->value == nullptr) {
            if (eq != std::string::npos) {
                return usage_error("option --" + name + " takes no value");
            }
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else {
            if (i + 1 >= args.size()) {
                return usage_error("option --" + name + " needs a value (" + row->value + ")");
            }
            // Consumes the next argument whatever it starts with, and moves i past it so that the
            // loop does not read it again as an input or option.
            value = args[++i];
        }
        const std::string complaint = row->set(parsed.options, value);
        if (!complaint.empty()) {
            return usage_error("option --" + name + " " + complaint);
        }
    }
    if (parsed.options.inputs.empty()) {
        return usage_error("no model results file or directory given");
    }
    // Done after the loop because --export clears the formats it does not name: "--netcdf-combined
    // --export segy" would otherwise lose the NetCDF files that the combined file is built from.
    if (parsed.options.netcdf_combined) {
        parsed.options.exports.netcdf = true;
    }
    // Also after the loop, so the order of --movie and --export does not matter.
    if (!parsed.options.movie_path.empty() && !parsed.options.exports.segy) {
        return usage_error("option --movie draws the migrated SEG-Y files: add segy to --export");
    }
    return parsed;
}

} // namespace tessik
