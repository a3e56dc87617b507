// The model reader against OBJ readers on the same meshes: the generator's
// terrain at 10,000, 100,000 and 1,000,000 triangles, written as a MilkShape
// ASCII file and as a Wavefront OBJ file. Parse against parse: the reading
// alone (ReadMs3dModel), the tangent builder alone and the two together
// (Ms3dModel::Load), beside tinyobjloader and, when the benchmark was built
// with its source folder, fast_obj; all of them interleaved round by round in
// one run, the files in the page cache. Then the peak memory of each (each in
// a fresh process), the peak memory of a hostile file and of files of the
// smallest records, the float conversions on their own, and the time from the
// ten model loads to the first frame (needs an X display).
//
// Run from the repository root: build/bench/bench_ms3d [sizes] [hostile]
// [floats] [frame] (all four parts when none is named).
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <tiny_obj_loader.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifdef HALVORIN_FAST_OBJ
#include "fast_obj.h"
#endif

#include "ms3d_ascii.h"
#include "sample_models.h"

namespace {

struct MeshSize {
  const char* szName;
  int nx, nz;  // the terrain's grid: 2 nx nz triangles
};

const MeshSize SIZES[] = {{"10,000", 100, 50}, {"100,000", 250, 200}, {"1,000,000", 1000, 500}};

std::string DataPath(const std::string& name) { return std::string(HALVORIN_BENCH_DATA) + "/" + name; }

double Seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

long long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (long long)st.st_size : 0;
}

// The share of the file's pages in the page cache.
double ResidentShare(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0.0;
  const size_t size = (size_t)FileSize(path);
  void* p = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  if (p == MAP_FAILED) return 0.0;
  const size_t page = (size_t)sysconf(_SC_PAGESIZE), pages = (size + page - 1) / page;
  std::vector<unsigned char> resident(pages);
  size_t n = 0;
  if (mincore(p, size, resident.data()) == 0)
    for (unsigned char r : resident) n += r & 1;
  munmap(p, size);
  return (double)n / pages;
}

// A value of /proc/self/status in bytes.
long long StatusBytes(const char* szKey) {
  FILE* fp = std::fopen("/proc/self/status", "r");
  if (fp == nullptr) return -1;
  char szLine[256];
  long long n = -1;
  const size_t nKey = std::strlen(szKey);
  while (std::fgets(szLine, sizeof szLine, fp) != nullptr)
    if (std::strncmp(szLine, szKey, nKey) == 0 && szLine[nKey] == ':') n = 1024 * std::atoll(szLine + nKey + 1);
  std::fclose(fp);
  return n;
}

int Triangles(const Ms3dModel& model) {
  int n = 0;
  for (int i = 0; i < model.num_meshes; ++i) n += model.meshes[i].num_triangles;
  return n;
}

// --- the readers: each reads a file whole and frees what it made --------------

int ReadMs3d(const std::string& path) {
  Ms3dModel model;
  if (!ReadMs3dModel(model, path.c_str(), Ms3dScanner::OWN)) return -1;
  return Triangles(model);
}

int ReadMs3dByPatterns(const std::string& path) {
  Ms3dModel model;
  if (!ReadMs3dModel(model, path.c_str(), Ms3dScanner::PATTERNS)) return -1;
  return Triangles(model);
}

int LoadMs3d(const std::string& path) {
  Ms3dModel model;
  if (!model.Load(path.c_str())) return -1;
  return Triangles(model);
}

int ReadTinyObj(const std::string& path) {
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, true)) return -1;
  size_t n = 0;
  for (const tinyobj::shape_t& s : shapes) n += s.mesh.num_face_vertices.size();
  return (int)n;
}

#ifdef HALVORIN_FAST_OBJ
int ReadFastObj(const std::string& path) {
  fastObjMesh* mesh = fast_obj_read(path.c_str());
  if (mesh == nullptr) return -1;
  const int n = (int)mesh->face_count;
  fast_obj_destroy(mesh);
  return n;
}
#endif

struct Reader {
  const char* szName;
  const char* szExtension;  // of the file it reads
  int (*Read)(const std::string& path);
};

const Reader READERS[] = {
    {"ms3d reading (ReadMs3dModel)", "txt", ReadMs3d},
    {"ms3d reading + tangents (Load)", "txt", LoadMs3d},
    {"ms3d reading by the patterns (sscanf)", "txt", ReadMs3dByPatterns},
    {"tinyobjloader LoadObj", "obj", ReadTinyObj},
#ifdef HALVORIN_FAST_OBJ
    {"fast_obj_read", "obj", ReadFastObj},
#endif
};

// The process's peak resident memory while a reader reads the file, above
// what it held before: measured in a fresh process (this program run again),
// so no memory freed earlier is reused.
long long PeakMemory(const char* szReader, const std::string& path) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fd[1], STDOUT_FILENO);
    close(fd[0]);
    execl("/proc/self/exe", "bench_ms3d", "--peak-memory", szReader, path.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(fd[1]);
  char szOut[64] = {0};
  const ssize_t n = read(fd[0], szOut, sizeof szOut - 1);
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return n > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atoll(szOut) : -1;
}

int MeasurePeakMemory(const char* szReader, const char* szPath) {
  for (const Reader& r : READERS)
    if (std::strcmp(r.szName, szReader) == 0) {
      std::FILE* fp = std::fopen("/proc/self/clear_refs", "w");
      if (fp == nullptr || std::fputs("5", fp) < 0 || std::fclose(fp) != 0) return 1;  // resets the peak
      const long long nBefore = StatusBytes("VmRSS");
      if (r.Read(szPath) < 0) return 1;
      std::printf("%lld\n", StatusBytes("VmHWM") - nBefore);
      return 0;
    }
  return 1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string Megabytes(long long n) {
  char sz[32];
  std::snprintf(sz, sizeof sz, "%.1f MB", n / 1e6);
  return sz;
}

// --- the meshes --------------------------------------------------------------

struct Files {
  std::string txt, obj;
  std::vector<std::string> normalLines;  // as the MilkShape file writes them, when asked for
};

Files WriteMeshes(const MeshSize& size, bool bNormalLines) {
  const modelgen::Model model = modelgen::Terrain(size.nx, size.nz);
  Files f;
  const std::string base = DataPath("terrain_" + std::to_string(2 * size.nx * size.nz) + ".");
  f.txt = base + "txt";
  f.obj = base + "obj";
  if (!modelgen::WriteMs3dAscii(model, f.txt) || !modelgen::WriteObj(model, f.obj)) std::abort();
  if (bNormalLines)
    for (const modelgen::V3& n : model.meshes[0].normals) {
      char sz[128];
      std::snprintf(sz, sizeof sz, "%f %f %f\n", n.x, n.y, n.z);
      f.normalLines.push_back(sz);
    }
  return f;
}

// --- the contest of one size -------------------------------------------------

struct Result {
  std::vector<double> seconds;
  int triangles = 0;
};

void Contest(const MeshSize& size, const Files& files) {
  Ms3dModel loaded;  // for the tangent builder alone
  loaded.Load(files.txt.c_str());
  struct Entry {
    const char* szName;
    std::function<int()> run;
    std::string path;  // of the file read; empty for the tangent builder
  };
  std::vector<Entry> entries;
  for (const Reader& r : READERS) {
    const std::string path = std::strcmp(r.szExtension, "txt") == 0 ? files.txt : files.obj;
    entries.push_back({r.szName, [&r, path] { return r.Read(path); }, path});
  }
  entries.insert(entries.begin() + 1, Entry{"ms3d tangents alone (ComputeTangentSpace)",
                                            [&loaded] {
                                              loaded.ComputeTangentSpace();
                                              return Triangles(loaded);
                                            },
                                            ""});
  const int n = (int)entries.size();
  std::vector<Result> results(n);

  // A first round reads every file into the page cache; then as many rounds
  // as fit in about eight seconds, each starting one reader further on.
  const double t0 = Seconds();
  for (Entry& e : entries) e.run();
  const double round = Seconds() - t0;
  const int rounds = std::max(7, std::min(1001, (int)(8.0 / round)));
  for (int r = 0; r < rounds; ++r)
    for (int k = 0; k < n; ++k) {
      const int i = (r + k) % n;
      const double start = Seconds();
      const int triangles = entries[i].run();
      results[i].seconds.push_back(Seconds() - start);
      results[i].triangles = triangles;
    }

  std::printf("\n## %s triangles (%d rounds)\n\n", size.szName, rounds);
  std::printf("MilkShape file %s (in the page cache: %.0f %%), OBJ file %s (%.0f %%)\n\n",
              Megabytes(FileSize(files.txt)).c_str(), 100 * ResidentShare(files.txt),
              Megabytes(FileSize(files.obj)).c_str(), 100 * ResidentShare(files.obj));
  std::printf("| reader | median | fastest | MB/s | triangles | peak memory | / tinyobjloader | / fast_obj |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  auto find = [&](const char* szPrefix) {
    for (int i = 0; i < n; ++i)
      if (std::strncmp(entries[i].szName, szPrefix, std::strlen(szPrefix)) == 0) return i;
    return -1;
  };
  const int tiny = find("tinyobjloader"), fast = find("fast_obj");
  for (int i = 0; i < n; ++i) {
    const double median = Median(results[i].seconds);
    const double fastest = *std::min_element(results[i].seconds.begin(), results[i].seconds.end());
    const bool bReads = !entries[i].path.empty();
    const long long peak = bReads ? PeakMemory(entries[i].szName, entries[i].path) : 0;
    std::printf("| %s | %.2f ms | %.2f ms | ", entries[i].szName, 1e3 * median, 1e3 * fastest);
    if (bReads)
      std::printf("%.0f | ", FileSize(entries[i].path) / median / 1e6);
    else
      std::printf("| ");
    std::printf("%d | %s | %.3f | ", results[i].triangles, bReads ? Megabytes(peak).c_str() : "",
                median / Median(results[tiny].seconds));
    if (fast >= 0)
      std::printf("%.3f |\n", median / Median(results[fast].seconds));
    else
      std::printf("|\n");
  }
  std::fflush(stdout);
}

// --- a hostile file ----------------------------------------------------------

// 20 MiB of triangle lines under a triangle count of 20,000,000: the count
// fits in the bytes left when a triangle is given one byte, and 20,000,000
// triangles take 480 MB.
void HostileFile() {
  const std::string path = DataPath("hostile_triangle_count.txt");
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) std::abort();
  std::fprintf(fp, "Meshes: 1\n\"hostile\" 0 0\n3\n");
  std::fprintf(fp, "0 0 0 0 0 0 -1\n0 1 0 0 1 0 -1\n0 0 1 0 0 1 -1\n1\n0 0 1\n20000000\n");
  const char szTriangle[] = "0 0 1 2 0 0 0 1\n";
  while (std::ftell(fp) < 20 << 20) std::fputs(szTriangle, fp);
  std::fclose(fp);
  std::printf("\n## A hostile file\n\n");
  std::printf("%.1f MiB, triangle count 20,000,000: peak memory of Load %s\n", FileSize(path) / 1048576.0,
              Megabytes(PeakMemory("ms3d reading + tangents (Load)", path)).c_str());
  std::fflush(stdout);
}

// The most a file can make the reader hold: 20 MiB of one kind of record in
// its smallest form, under the right count, so that every count is taken.
void SmallestRecordFiles() {
  const struct {
    const char* szName;
    const char* szHeader;  // with a %d for the count
    const char* szRecord;
    const char* szTail;
  } kinds[] = {
      {"vertex lines", "Meshes: 1\n\"w\" 0 0\n%d\n", "0 0 0 0 0 0 0\n", "0\n0\n"},
      {"normal lines", "Meshes: 1\n\"w\" 0 0\n0\n%d\n", "0-0-1\n", "0\n"},
      {"triangle lines", "Meshes: 1\n\"w\" 0 0\n1\n0 0 0 0 0 0 -1\n1\n0 0 1\n%d\n", "0 0 0 0 0 0 0 0\n", ""},
      {"empty meshes", "Meshes: %d\n", "\"a\"0-1\n0\n0\n0\n", ""},
      {"materials", "Materials: %d\n", "\"a\n0-0-0-1\n0-0-0-1\n0-0-0-1\n0-0-0-1\n0\n1\n\n\n", ""},
  };
  std::printf("\n## Files of the smallest records\n\n");
  std::printf("| 20 MiB of | records | file | peak memory of Load | / file |\n|---|---|---|---|---|\n");
  for (const auto& kind : kinds) {
    const std::string path = DataPath("smallest_records.txt");
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) std::abort();
    const int n = (int)((20 << 20) / std::strlen(kind.szRecord));
    std::fprintf(fp, kind.szHeader, n);
    for (int i = 0; i < n; ++i) std::fputs(kind.szRecord, fp);
    std::fputs(kind.szTail, fp);
    std::fclose(fp);
    const long long peak = PeakMemory("ms3d reading + tangents (Load)", path);
    std::printf("| %s | %d | %s | %s | %.1f |\n", kind.szName, n, Megabytes(FileSize(path)).c_str(),
                Megabytes(peak).c_str(), (double)peak / FileSize(path));
    std::remove(path.c_str());
  }
  std::fflush(stdout);
}

// --- the float conversions ---------------------------------------------------

// Three floats with std::from_chars: blanks, an optional plus sign, the
// number, as the generated files write them. Not the scanner's full rules
// (no "nan" or "-1.#IND00", no hexadecimal or overflow handling): the least
// that a reader built on from_chars does per number.
int NormalByFromChars(const char* szLine, float* v) {
  const char* p = szLine;
  const char* end = p + std::strlen(p);
  for (int k = 0; k < 3; ++k) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+') ++p;
    const std::from_chars_result r = std::from_chars(p, end, v[k]);
    if (r.ec != std::errc()) return k;
    p = r.ptr;
  }
  return 3;
}

void FloatConversions(const std::vector<std::string>& lines, const char* szWhat) {
  struct Way {
    const char* szName;
    std::function<int(const char*, float*)> scan;
  };
  auto reader = [](Ms3dScanner eScanner) {
    return [eScanner](const char* s, float* v) {
      Ms3dLineFields f;
      const int n = ScanMs3dLine(Ms3dLine::NORMAL, s, eScanner, &f);
      std::memcpy(v, f.floats, 3 * sizeof(float));
      return n;
    };
  };
  const Way ways[] = {
      {"the reader's own scanner", reader(Ms3dScanner::OWN)},
      {"std::from_chars (libstdc++)", NormalByFromChars},
      {"sscanf \"%f %f %f\"", reader(Ms3dScanner::PATTERNS)},
  };
  const int nWays = sizeof ways / sizeof ways[0];
  std::vector<std::vector<float>> values(nWays, std::vector<float>(3 * lines.size()));
  std::vector<std::vector<double>> seconds(nWays);
  for (int r = 0; r < 9; ++r)
    for (int k = 0; k < nWays; ++k) {
      const int w = (r + k) % nWays;
      const double start = Seconds();
      for (size_t i = 0; i < lines.size(); ++i) ways[w].scan(lines[i].c_str(), &values[w][3 * i]);
      seconds[w].push_back(Seconds() - start);
      benchmark::DoNotOptimize(values[w].data());
    }
  std::printf("\n## Float conversion: %zu lines of three floats (%s)\n\n", lines.size(), szWhat);
  std::printf("| conversion | per float | floats differing from sscanf's bit for bit |\n|---|---|---|\n");
  for (int w = 0; w < nWays; ++w) {
    size_t nDiffer = 0;
    for (size_t i = 0; i < values[w].size(); ++i)
      nDiffer += std::memcmp(&values[w][i], &values[nWays - 1][i], sizeof(float)) != 0;
    std::printf("| %s | %.1f ns | %zu |\n", ways[w].szName, 1e9 * Median(seconds[w]) / values[w].size(), nDiffer);
  }
  std::fflush(stdout);
}

// Positions as "%.9g" writes them: up to nine significant digits, exponents.
std::vector<std::string> NineDigitLines(size_t n) {
  std::vector<std::string> lines;
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state;
  };
  for (size_t i = 0; i < n; ++i) {
    float v[3];
    for (float& f : v) {
      const uint32_t bits = (next() & 0x807FFFFFu) | ((127u - 20u + next() % 40u) << 23);  // 1e-6 .. 1e6
      std::memcpy(&f, &bits, sizeof f);
    }
    char sz[128];
    std::snprintf(sz, sizeof sz, "%.9g %.9g %.9g\n", v[0], v[1], v[2]);
    lines.push_back(sz);
  }
  return lines;
}

// --- the time to the first frame ---------------------------------------------

void Release(Ms3dModel* model) {
  for (int i = 0; i < model->num_meshes; ++i)
    if (model->meshes[i].display_list != 0) glDeleteLists(model->meshes[i].display_list, 1);
  for (int i = 0; i < model->num_materials; ++i)
    if (model->materials[i].texture != 0) glDeleteTextures(1, &model->materials[i].texture);
  delete model;
}

// The ten loads of the start-up, then one frame's draws of the glider, the
// four stations with both door halves and the statue, until GL has drawn them.
void FirstFrame(int* argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::printf("\n(no X display: no time to the first frame)\n");
    return;
  }
  glutInit(argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(1024, 769);
  glutCreateWindow("bench_ms3d");
  if (glewInit() != GLEW_OK) return;
  ilInit();
  iluInit();
  ilutInit();
  ilutRenderer(ILUT_OPENGL);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  std::vector<double> seconds;
  for (int r = 0; r < 5; ++r) {
    const double start = Seconds();
    std::vector<Ms3dModel*> models;
    const char* files[10] = {"glider_3", "door", "box_l", "door", "box_l", "box_l", "door", "box_l", "door", "venus"};
    for (const char* file : files) {
      models.push_back(new Ms3dModel());
      models.back()->Load((std::string("data/models/") + file + ".txt").c_str());
    }
    const double loaded = Seconds();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Ms3dModel* model : models) {
      model->Draw(true);
      if (model == models[1] || model == models[3] || model == models[6] || model == models[8]) model->Draw(true);
    }
    glFinish();
    seconds.push_back(Seconds() - start);
    std::printf("first frame %d: %.1f ms, of which the ten loads %.1f ms\n", r, 1e3 * seconds.back(),
                1e3 * (loaded - start));
    for (Ms3dModel* model : models) Release(model);
  }
  std::printf("\nTime to the first frame (median of 5): %.1f ms\n", 1e3 * Median(seconds));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak-memory") == 0) return MeasurePeakMemory(argv[2], argv[3]);
  // The parts to run, all of them when none is named.
  auto wanted = [&](const char* szPart) {
    for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], szPart) == 0) return true;
    return argc == 1;
  };
  std::printf("# The model reader beside tinyobjloader%s\n",
#ifdef HALVORIN_FAST_OBJ
              " and fast_obj"
#else
              " (fast_obj: give its source folder, -DHALVORIN_FAST_OBJ_DIR=...)"
#endif
  );
  // The float conversions read the largest terrain's normals.
  std::vector<std::string> normalLines;
  for (const MeshSize& size : SIZES) {
    const bool bFloats = wanted("floats") && &size == &SIZES[std::size(SIZES) - 1];
    if (!wanted("sizes") && !bFloats) continue;
    Files files = WriteMeshes(size, bFloats);
    if (wanted("sizes")) Contest(size, files);
    if (bFloats) normalLines = std::move(files.normalLines);
  }
  if (wanted("hostile")) {
    HostileFile();
    SmallestRecordFiles();
  }
  if (wanted("floats")) {
    FloatConversions(normalLines, "the 1,000,000-triangle terrain's normals, \"%f\"");
    FloatConversions(NineDigitLines(normalLines.size()), "random floats, \"%.9g\"");
  }
  if (wanted("frame")) FirstFrame(&argc, argv);
  return 0;
}
