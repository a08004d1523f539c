// Build-time converter for the fonts the graphics library needs.
//
//   fontgen bitmap FONT.psf OUT.cpp
//       turns an 8 x 8 PSF1 console font in code page 865 order into the C++ table of the
//       built-in bitmap font.
//   fontgen stroked FONT.jhf NAME SCALE OUT.fnt
//       turns a Hershey font (JHF, printable ASCII from the space on) into our stroked font
//       file, adding the Danish letters composed from existing strokes.
//
// The stroked file format is read by src/platform/stroked_font.cpp; see that file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Point {
  int x;
  int y;
  bool penUp;
};

struct Glyph {
  int left = 0;
  int right = 0;
  std::vector<Point> points;  // penUp marks the start of a new stroke
};

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "fontgen: cannot read " << path << "\n";
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Bitmap(const std::string& psf, const std::string& out) {
  auto data = ReadAll(psf);
  if (data.size() < 4 + 256 * 8 || data[0] != 0x36 || data[1] != 0x04 || data[3] != 8) {
    std::cerr << "fontgen: " << psf << " is not an 8 x 8 PSF1 font\n";
    return 1;
  }
  std::ofstream o(out);
  o << "// Generated at build time from the code page 865 8 x 8 console font.\n";
  o << "#include \"platform/bitmap_font.h\"\n\n";
  o << "const unsigned char kBitmapFont8x8[256][8] = {\n";
  for (int c = 0; c < 256; ++c) {
    o << "  {";
    for (int r = 0; r < 8; ++r) {
      o << (r ? ", " : "") << "0x" << std::hex << int(data[4 + c * 8 + r]) << std::dec;
    }
    o << "},\n";
  }
  o << "};\n";
  return o ? 0 : 1;
}

std::vector<Glyph> ReadJhf(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "fontgen: cannot read " << path << "\n";
    std::exit(1);
  }
  std::vector<Glyph> glyphs;
  std::string line;
  std::string pending;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pending += line;
    if (pending.size() < 8) continue;
    int count = std::atoi(pending.substr(5, 3).c_str());
    if (int(pending.size()) < 8 + 2 * count) continue;  // glyph continues on the next line
    Glyph g;
    g.left = pending[8] - 'R';
    g.right = pending[9] - 'R';
    bool up = true;
    for (int i = 1; i < count; ++i) {
      char a = pending[8 + 2 * i];
      char b = pending[9 + 2 * i];
      if (a == ' ' && b == 'R') {
        up = true;
        continue;
      }
      g.points.push_back({a - 'R', b - 'R', up});
      up = false;
    }
    glyphs.push_back(g);
    pending.clear();
  }
  return glyphs;
}

// Strokes of g, moved by dx and scaled horizontally by sx around its left edge.
void AddStrokes(Glyph& to, const Glyph& g, double sx, int dx, int dy = 0) {
  for (auto p : g.points) {
    int x = int(std::lround((p.x - g.left) * sx)) + g.left + dx;
    to.points.push_back({x, p.y + dy, p.penUp});
  }
}

void AddPolyline(Glyph& to, std::initializer_list<std::pair<int, int>> pts) {
  bool first = true;
  for (auto [x, y] : pts) {
    to.points.push_back({x, y, first});
    first = false;
  }
}

int TopOf(const Glyph& g) {
  int top = 100;
  for (auto p : g.points) top = std::min(top, p.y);
  return top;
}

int BottomOf(const Glyph& g) {
  int b = -100;
  for (auto p : g.points) b = std::max(b, p.y);
  return b;
}

// A small ring of radius r centred at (cx, cy).
void AddRing(Glyph& to, int cx, int cy, int r) {
  const int n = 8;
  static const double c[8] = {1, 0.7071, 0, -0.7071, -1, -0.7071, 0, 0.7071};
  static const double s[8] = {0, 0.7071, 1, 0.7071, 0, -0.7071, -1, -0.7071};
  for (int i = 0; i <= n; ++i) {
    int k = i % n;
    to.points.push_back({cx + int(c[k] * r + (c[k] >= 0 ? 0.5 : -0.5)),
                         cy + int(s[k] * r + (s[k] >= 0 ? 0.5 : -0.5)), i == 0});
  }
}

Glyph WithRing(const Glyph& base, int ringR) {
  Glyph g = base;
  int cx = (base.left + base.right) / 2;
  int top = TopOf(base);
  AddRing(g, cx, top - ringR - 2, ringR);
  return g;
}

Glyph WithSlash(const Glyph& base) {
  Glyph g = base;
  int top = TopOf(base);
  int bottom = BottomOf(base);
  int l = base.left + 3;
  int r = base.right - 3;
  AddPolyline(g, {{r, top - 1}, {l, bottom + 1}});
  return g;
}

// Two letters joined: the first squeezed into the left part, the second following it and
// sharing the joining stroke, as the ligatures ae and AE are usually drawn.
Glyph Ligature(const Glyph& a, const Glyph& e) {
  Glyph g;
  double sa = 0.8;
  double se = 0.8;
  int wa = int((a.right - a.left) * sa);
  int we = int((e.right - e.left) * se);
  int overlap = (a.right - a.left) / 3;
  g.left = a.left;
  AddStrokes(g, a, sa, 0);
  AddStrokes(g, e, se, (a.left + wa - overlap) - e.left);
  g.right = a.left + wa - overlap + we;
  return g;
}

void PutU16(std::string& s, unsigned v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char((v >> 8) & 0xFF));
}

int Stroked(const std::string& jhf, const std::string& name, int scalePercent, const std::string& out) {
  auto ascii = ReadJhf(jhf);
  if (ascii.size() < 95) {
    std::cerr << "fontgen: " << jhf << " has " << ascii.size() << " glyphs, expected 96\n";
    return 1;
  }
  std::map<int, Glyph> glyphs;
  for (size_t i = 0; i < ascii.size() && i < 95; ++i) glyphs[int(32 + i)] = ascii[i];
  const Glyph& A = glyphs['A'];
  const Glyph& a = glyphs['a'];
  const Glyph& O = glyphs['O'];
  const Glyph& o = glyphs['o'];
  const Glyph& E = glyphs['E'];
  const Glyph& e = glyphs['e'];
  // Code page 865: ae 0x91, AE 0x92, o-slash 0x9B, O-slash 0x9D, a-ring 0x86, A-ring 0x8F.
  glyphs[0x91] = Ligature(a, e);
  glyphs[0x92] = Ligature(A, E);
  glyphs[0x9B] = WithSlash(o);
  glyphs[0x9D] = WithSlash(O);
  glyphs[0x86] = WithRing(a, 2);
  glyphs[0x8F] = WithRing(A, 3);

  // Vertical metrics in font units: the cap line and the baseline of 'H'.
  int capTop = TopOf(glyphs['H']);
  int baseline = BottomOf(glyphs['H']);

  std::string body;
  std::vector<unsigned> offsets(256, 0);
  for (auto& [code, g] : glyphs) {
    offsets[code] = unsigned(body.size()) + 1;  // 0 means "no glyph"
    body.push_back(char(int8_t(g.left)));
    body.push_back(char(int8_t(g.right)));
    PutU16(body, unsigned(g.points.size()));
    for (auto p : g.points) {
      body.push_back(char(int8_t(p.x)));
      body.push_back(char(int8_t(p.y)));
      body.push_back(char(p.penUp ? 1 : 0));
    }
  }
  std::string file = "MFNT";
  file.push_back(1);  // version
  std::string n = name.substr(0, 15);
  n.resize(16, '\0');
  file += n;
  file.push_back(char(int8_t(capTop)));
  file.push_back(char(int8_t(baseline)));
  PutU16(file, unsigned(scalePercent));
  for (unsigned off : offsets) {
    file.push_back(char(off & 0xFF));
    file.push_back(char((off >> 8) & 0xFF));
    file.push_back(char((off >> 16) & 0xFF));
  }
  PutU16(file, unsigned(body.size() & 0xFFFF));
  PutU16(file, unsigned(body.size() >> 16));
  file += body;
  std::ofstream os(out, std::ios::binary);
  os.write(file.data(), std::streamsize(file.size()));
  return os ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 3 && a[0] == "bitmap") return Bitmap(a[1], a[2]);
  if (a.size() == 5 && a[0] == "stroked") return Stroked(a[1], a[2], std::atoi(a[3].c_str()), a[4]);
  std::cerr << "usage: fontgen bitmap FONT.psf OUT.cpp | fontgen stroked FONT.jhf NAME SCALE OUT\n";
  return 2;
}
