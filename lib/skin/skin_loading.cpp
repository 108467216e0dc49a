// The options text of a skin read into the skin state and section table.
#include "skin/skin_loading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <set>

#include "skin/skin_pack.h"
#include "skin/skin_utils.h"
#include "winshim/system_profile.h"

namespace kelmo::skin {
namespace {

// The sentinel for an absent text key. A key whose stored value is literally "?" is therefore
// treated as missing and looked up in the parent chain too.
const QString kMissing = QStringLiteral("?");

// The section's usable parent: not empty, not "?", not itself, not one the
// chain has passed.
QString ParentOf(const SkinOptionsIni& ini, const QString& section, std::set<QString>& visited) {
  // The section is marked before its parent is read, so a chain stops where it loops. For A→B→A,
  // ParentOf(B) finds A already in the set and returns an empty name, which ends the lookup as
  // missing. Names are compared in upper case, so "Button" and "BUTTON" count as the same section.
  visited.insert(section.toUpper());
  const QString p = ini.ReadString(section, QStringLiteral("PARENTCLASS"), kMissing);
  if (p.isEmpty() || p == kMissing || visited.count(p.toUpper())) return {};
  return p;
}

// Reads the key in section s and, while it is missing ("?"), climbs one parent at a time. It
// returns "?" when the chain ends without a value. One visited set is shared by the whole climb,
// so the loop guard covers every step.
QString InheritedString(const SkinOptionsIni& ini, const QString& s, const QString& key,
                        std::set<QString>& visited) {
  QString v = ini.ReadString(s, key, kMissing);
  if (v != kMissing) return v;
  const QString p = ParentOf(ini, s, visited);
  return p.isEmpty() ? kMissing : InheritedString(ini, p, key, visited);
}

// The integer twin of InheritedString, with -1 as the missing mark. A section that stores -1
// explicitly is passed over just like one that lacks the key, and the lookup continues in its
// parent.
int InheritedInt(const SkinOptionsIni& ini, const QString& s, const QString& key,
                 std::set<QString>& visited) {
  const int v = ini.ReadInteger(s, key, -1);
  if (v != -1) return v;
  const QString p = ParentOf(ini, s, visited);
  return p.isEmpty() ? -1 : InheritedInt(ini, p, key, visited);
}

// Only the text TRUE, in any letter case, found in the section or up its chain, gives true. An
// absent key reads as "FALSE", and any other text also gives false.
bool IsTrue(const SkinOptionsIni& ini, const QString& s, const char* key) {
  return ReadInheritedString(ini, s, QLatin1String(key), QStringLiteral("FALSE")).toUpper() ==
         QLatin1String("TRUE");
}

// Nothing is checked without a notify callback. Versions below 6 are reported only at design time,
// versions above 255 in either state, and versions from 6 to 255 get no notice.
void CheckSkinVersion(const TkSkinData& d, const QString& name,
                      const std::function<void(const QString&)>& notify, bool designing) {
  if (!notify) return;
  if (designing && d.SkinVersion < 6.0)
    notify(QStringLiteral("Skin \"%1\" is an old version; update it or upgrade it with the "
                          "library maker's support. This notice is shown at design time only.")
               .arg(name));
  else if (d.SkinVersion > 255.0)
    notify(
        QStringLiteral("This release of the library does not fully support this skin "
                       "version; update the components to use it."));
}

}  // namespace

// Each public call starts with its own empty visited set, so separate lookups never block each
// other. A "?" from the chain becomes def.
QString ReadInheritedString(const SkinOptionsIni& ini, const QString& section, const QString& key,
                            const QString& def) {
  std::set<QString> visited;
  const QString v = InheritedString(ini, section, key, visited);
  return v == kMissing ? def : v;
}

// Same for integers: when the chain yields -1 the caller's def comes back. For example, a COLOR
// missing from every ancestor gives the def passed in.
int ReadInheritedInt(const SkinOptionsIni& ini, const QString& section, const QString& key,
                     int def) {
  std::set<QString> visited;
  const int v = InheritedInt(ini, section, key, visited);
  return v == -1 ? def : v;
}

// Reads the whole text into the state `d` and a new section table.
TkGeneralDataArray ReadGeneralData(const SkinOptionsIni& ini, TkSkinData& d,
                                   const std::function<void(const QString&)>& notify,
                                   bool designing) {
  // The integer lambda reads leniently with a default. The strict lambda hands the text to
  // StrToInt instead, so a present value that is not a whole number raises EConvertError and the
  // whole read stops.
  const QString g = QStringLiteral("GLOBALINFO");
  auto integer = [&](const char* key, int def) {
    return ini.ReadInteger(g, QLatin1String(key), def);
  };
  auto strict = [&](const char* key, const char* def) {
    return StrToInt(ini.ReadString(g, QLatin1String(key), QLatin1String(def)));
  };
  bool ok = false;
  // VERSION is read as text and converted to double. Text that does not parse, such as "v5", gives
  // version 0, which counts as old at design time.
  const double version =
      ini.ReadString(g, QStringLiteral("VERSION"), QStringLiteral("0")).toDouble(&ok);
  d.SkinVersion = ok ? version : 0;
  d.SkinAuthor = ini.ReadString(g, QStringLiteral("AUTHOR"), QString());
  d.SkinDescription = ini.ReadString(g, QStringLiteral("DESCRIPTION"), QString());
  // Each int read is narrowed to 16 bits for these fields.
  d.BorderWidthEx = std::int16_t(integer("BORDERWIDTH", 4));
  d.TitleHeightEx = std::int16_t(integer("TITLEHEIGHT", 30));
  d.MaxTitleHeightEx = std::int16_t(integer("MAXHEIGHT", 0));
  // A MAXHEIGHT of 0, or no MAXHEIGHT at all, means "same as the title height". With neither key
  // present, both end up 30.
  if (d.MaxTitleHeightEx == 0) d.MaxTitleHeightEx = d.TitleHeightEx;
  d.FormOffsetEx = std::int16_t(integer("FORMOFFSET", 8));
  d.CenterOffsetEx = std::int16_t(integer("CENTEROFFSET", 0));
  d.BorderModeEx = std::int16_t(integer("BORDERMODE", 0));
  d.ShadowColor = integer("SHADOW1COLOR", 0);
  d.ShadowOffset = strict("SHADOW1OFFSET", "0");
  d.ShadowBlur = strict("SHADOW1BLUR", "-1");
  d.ShadowTransparency = strict("SHADOW1TRANSPARENCY", "0");
  d.TitleBtnSpacing = std::int16_t(integer("BISPACE", 0));
  d.TitleBtnVAlign = std::int16_t(integer("BIVALIGN", 0));
  d.TitleBtnRightMargin = std::int16_t(integer("BIRIGHT", 0));
  d.TitleBtnLeftMargin = std::int16_t(integer("BILEFT", 0));
  d.PlainBorderColor = integer("BORDERCOLOR", 0);
  d.TitleBtnKeepHue = integer("BIKEEPHUE", 0);
  d.CloseBtnGlow = std::int16_t(strict("BICONCLOSEGLOW", "0"));
  d.CloseBtnGlowMargin = std::int16_t(strict("BICONCLOSEGLOWMARGIN", "0"));
  d.MaxBtnGlow = std::int16_t(strict("BICONMAXGLOW", "0"));
  d.MaxBtnGlowMargin = std::int16_t(strict("BICONMAXGLOWMARGIN", "0"));
  d.MinBtnGlow = std::int16_t(strict("BICONMINGLOW", "0"));
  d.MinBtnGlowMargin = std::int16_t(strict("BICONMINGLOWMARGIN", "0"));
  // The notice names the skin by the last component of SkinFolder, so callers set SkinFolder
  // first: "/skins/Blue/" gives "Blue".
  CheckSkinVersion(d, QDir(d.SkinFolder).dirName(), notify, designing);

  TkGeneralDataArray table;
  // One record per section of the text, in the text's order. Each value below may come from the
  // section's PARENTCLASS chain.
  for (const QString& s : ini.Sections()) {
    TkGeneralData r;
    auto num = [&](const char* key, int def) {
      return ReadInheritedInt(ini, s, QLatin1String(key), def);
    };
    r.ClassName = s;
    // ParentClass keeps only the section's own value and is not inherited.
    r.ParentClass = ini.ReadString(s, QStringLiteral("PARENTCLASS"), QString());
    // COLOR defaults to white (0xFFFFFF) and passes through ColorToRGB before it is stored.
    r.Color = TColor(winshim::ColorToRGB(num("COLOR", 0xFFFFFF)));
    r.ReservedBoolean = IsTrue(ini, s, "RESERVEDBOOLEAN");
    r.GiveOwnFont = IsTrue(ini, s, "GIVEOWNFONT");
    r.GlowCount = num("GLOW", 0);
    r.GlowMargin = num("GLOWMARGIN", 0);
    // The font colour followed by its four contour colours. A -1 in a contour slot means that
    // contour is absent.
    r.FontColor = {num("FONTCOLOR", 0), num("TCLEFT", -1), num("TCTOP", -1), num("TCRIGHT", -1),
                   num("TCBOTTOM", -1)};
    r.HotFontColor = {num("HOTFONTCOLOR", 0), num("HOTTCLEFT", -1), num("HOTTCTOP", -1),
                      num("HOTTCRIGHT", -1), num("HOTTCBOTTOM", -1)};
    r.Transparency = num("TRANSPARENCY", 0);
    r.GradientPercent = num("GRADIENTPERCENT", 0);
    r.ImagePercent = num("IMAGEPERCENT", 0);
    // A single blank stands for "no gradient" here. Only other text is parsed into GradientArray.
    r.GradientData =
        ReadInheritedString(ini, s, QStringLiteral("GRADIENTDATA"), QStringLiteral(" "));
    if (r.GradientData != QLatin1String(" ")) ParseGradientData(r.GradientData, r.GradientArray);
    r.ShowFocus = IsTrue(ini, s, "SHOWFOCUS");
    r.FadingEnabled = IsTrue(ini, s, "FADINGENABLED");
    r.FadingIterations = num("FADINGITERATIONS", 5);
    r.HotColor = num("HOTCOLOR", 0xFFFFFF);
    r.HotTransparency = num("HOTTRANSPARENCY", 0);
    r.HotGradientPercent = num("HOTGRADIENTPERCENT", 0);
    // The hot gradient defaults to an empty text, so both an empty text and a single blank leave
    // HotGradientArray unparsed.
    r.HotGradientData = ReadInheritedString(ini, s, QStringLiteral("HOTGRADIENTDATA"), QString());
    if (r.HotGradientData != QLatin1String(" ") && !r.HotGradientData.isEmpty())
      ParseGradientData(r.HotGradientData, r.HotGradientArray);
    r.HotImagePercent = num("HOTIMAGEPERCENT", 0);
    table.push_back(std::move(r));
  }
  return table;
}

namespace {

// Five whole numbers separated by blanks: the colour and the four contour
// colours; anything else gives colour 0 and no contours.
std::array<std::int32_t, 5> FiveColors(const QString& text) {
  // Blanks in a row give no empty words. For example, "255  -1 -1 -1 -1" yields {255,-1,-1,-1,-1},
  // while "1 2 3" yields the defaults {0,-1,-1,-1,-1}.
  const QStringList w = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  std::array<std::int32_t, 5> out{0, -1, -1, -1, -1};
  if (w.size() != 5) return out;
  // A word that is not a number falls back on its own: "1 x 3 4 5" gives {1,-1,3,4,5}.
  for (std::size_t i = 0; i < 5; ++i) out[i] = StrToIntDef(w[qsizetype(i)], i == 0 ? 0 : -1);
  return out;
}

}  // namespace

// Only the version, descriptive, shadow and border-colour values are copied. The border width,
// title heights, offsets and title-button fields in d keep whatever they held before.
TkGeneralDataArray ReadStoredGeneralData(const TkStoredSkin& skin, TkSkinData& d,
                                         const std::function<void(const QString&)>& notify,
                                         bool designing) {
  d.SkinVersion = skin.Version;
  d.SkinAuthor = skin.Author;
  d.SkinDescription = skin.Description;
  d.ShadowColor = skin.Shadow1Color;
  d.ShadowOffset = skin.Shadow1Offset;
  d.ShadowBlur = skin.Shadow1Blur;
  d.ShadowTransparency = skin.Shadow1Transparency;
  d.PlainBorderColor = skin.BorderColor;
  CheckSkinVersion(d, skin.Name, notify, designing);
  TkGeneralDataArray table;
  for (const TkSkinGeneral& g : skin.GeneralData) {
    TkGeneralData r;
    r.ClassName = g.SectionName;
    r.ParentClass = g.ParentClass;
    r.Color = g.Color;
    r.ReservedBoolean = g.ReservedBoolean;
    r.GiveOwnFont = g.GiveOwnFont;
    r.GlowCount = g.GlowCount;
    r.GlowMargin = g.GlowMargin;
    r.Transparency = g.Transparency;
    r.GradientPercent = g.GradientPercent;
    r.ImagePercent = g.ImagePercent;
    r.GradientData = g.GradientData;
    // Both gradient texts are parsed whatever their value, without the blank test used for the
    // options text.
    ParseGradientData(r.GradientData, r.GradientArray);
    r.ShowFocus = g.ShowFocus;
    r.FadingEnabled = g.FadingEnabled;
    r.FadingIterations = g.FadingIterations;
    r.HotColor = g.HotColor;
    r.HotTransparency = g.HotTransparency;
    r.HotGradientPercent = g.HotGradientPercent;
    r.HotGradientData = g.HotGradientData;
    ParseGradientData(r.HotGradientData, r.HotGradientArray);
    r.HotImagePercent = g.HotImagePercent;
    // Each stored font colour is one text of five numbers, split by FiveColors.
    r.FontColor = FiveColors(g.FontColor);
    r.HotFontColor = FiveColors(g.HotFontColor);
    table.push_back(std::move(r));
  }
  return table;
}

void MergeCommonSections(TkGeneralDataArray& table, const QStringList& commonSections) {
  if (commonSections.isEmpty()) return;
  // The common lines are parsed once into named sections. A section already in the table under
  // exactly the same name, compared with case, is skipped.
  const IniSections sections = ParseIniSections(commonSections);
  for (const auto& entry : sections) {
    const QString& name = entry.first;
    bool known = false;
    for (const TkGeneralData& r : table) known = known || r.ClassName == name;
    if (known) continue;  // the common text never changes a section of the skin
    TkGeneralData r;
    r.ClassName = name;
    // The parent name is upper-cased, and "-1" stands for an absent PARENTCLASS key. The lookup
    // below compares upper-case class names against it.
    r.ParentClass =
        IniSectionValue(sections, name, QStringLiteral("PARENTCLASS"), QStringLiteral("-1"))
            .toUpper();
    // The parent is searched in the table as it stands now. It may be a skin section or a common
    // section appended earlier in this loop, but a parent appended later is not found and the
    // defaults apply.
    const TkGeneralData* parent = nullptr;
    for (const TkGeneralData& p : table)
      if (!parent && p.ClassName.toUpper() == r.ParentClass) parent = &p;
    // The parent is copied rather than kept as a pointer, because the push_back at the end of the
    // loop may move the table's records.
    const TkGeneralData base = parent ? *parent : TkGeneralData{};
    auto num = [&](const char* key, int fromParent) {
      return IniSectionInt(sections, name, fromParent, QLatin1String(key));
    };
    auto flag = [&](const char* key, bool fromParent) {
      // "?" marks an absent key, which takes the parent's flag. Otherwise only TRUE in any case
      // gives true.
      const QString v = IniSectionValue(sections, name, QLatin1String(key), QStringLiteral("?"));
      return v == QLatin1String("?") ? fromParent : v.toUpper() == QLatin1String("TRUE");
    };
    auto text = [&](const char* key, const QString& fromParent) {
      const QString v = IniSectionValue(sections, name, QLatin1String(key), QStringLiteral("?"));
      return v == QLatin1String("?") ? fromParent : v;
    };
    r.Color = TColor(num("COLOR", int(base.Color)));
    r.ReservedBoolean = flag("RESERVEDBOOLEAN", base.ReservedBoolean);
    r.GiveOwnFont = flag("GIVEOWNFONT", base.GiveOwnFont);
    // GLOW and GLOWMARGIN never inherit: an absent key gives 0.
    r.GlowCount = num("GLOW", 0);
    r.GlowMargin = num("GLOWMARGIN", 0);
    const char* font[] = {"FONTCOLOR", "TCLEFT", "TCTOP", "TCRIGHT", "TCBOTTOM"};
    const char* hotFont[] = {"HOTFONTCOLOR", "HOTTCLEFT", "HOTTCTOP", "HOTTCRIGHT", "HOTTCBOTTOM"};
    for (std::size_t i = 0; i < 5; ++i) {
      r.FontColor[i] = num(font[i], base.FontColor[i]);
      r.HotFontColor[i] = num(hotFont[i], base.HotFontColor[i]);
    }
    r.Transparency = num("TRANSPARENCY", base.Transparency);
    r.GradientPercent = num("GRADIENTPERCENT", base.GradientPercent);
    r.ImagePercent = num("IMAGEPERCENT", base.ImagePercent);
    r.GradientData = text("GRADIENTDATA", base.GradientData);
    r.GradientArray.clear();
    // The same blank-means-none rule as in ReadGeneralData.
    if (r.GradientData != QLatin1String(" ")) ParseGradientData(r.GradientData, r.GradientArray);
    r.ShowFocus = flag("SHOWFOCUS", base.ShowFocus);
    r.FadingEnabled = flag("FADINGENABLED", base.FadingEnabled);
    r.FadingIterations = num("FADINGITERATIONS", base.FadingIterations);
    r.HotColor = TColor(num("HOTCOLOR", int(base.HotColor)));
    r.HotTransparency = num("HOTTRANSPARENCY", base.HotTransparency);
    r.HotGradientPercent = num("HOTGRADIENTPERCENT", base.HotGradientPercent);
    r.HotImagePercent = num("HOTIMAGEPERCENT", base.HotImagePercent);
    r.HotGradientData = text("HOTGRADIENTDATA", base.HotGradientData);
    r.HotGradientArray.clear();
    if (r.HotGradientData != QLatin1String(" ") && !r.HotGradientData.isEmpty())
      ParseGradientData(r.HotGradientData, r.HotGradientArray);
    table.push_back(std::move(r));
  }
}

void LoadAllGeneralData(const SkinOptionsIni& ini, TkSkinManager& manager, TkSkinData& skinData,
                        const std::function<void(const QString&)>& notify, bool designing) {
  // Everything is read into fresh copies; the state and the table change
  // only once the whole text has been read.
  TkSkinData d = skinData;
  // A throw from ReadGeneralData leaves skinData and manager.gd as they were, because only the
  // copies have changed by then.
  TkGeneralDataArray table = ReadGeneralData(ini, d, notify, designing);
  skinData = std::move(d);
  manager.gd = std::move(table);
  manager.UpdateSectionImages();
}

QString GetFullSkinDirectory(const QString& skinDirectory, const QString& exeFolder) {
  QString p = skinDirectory;
  if (p.startsWith(QLatin1String(".."))) {
    QString b = exeFolder;
    // The trailing delimiter is chopped first so the loop stops at the delimiter before the last
    // folder. With "C:/App/bin/" this gives "C:/App/", and "../Skins" becomes "C:/App/Skins".
    b.chop(1);
    while (!b.isEmpty() && !b.endsWith(QLatin1Char('/')) && !b.endsWith(QLatin1Char('\\')))
      b.chop(1);
    return b + p.mid(3);
  }
  // "./Skins" and ".\Skins" both become exeFolder + "Skins".
  if (p.startsWith(QLatin1String(".\\")) || p.startsWith(QLatin1String("./")))
    return exeFolder + p.mid(2);
  // A path with neither a drive nor a network prefix, nor a root, lies
  // under the executable's folder.
  if (!p.contains(QLatin1Char(':')) && !p.contains(QLatin1String("\\\\")) &&
      !p.startsWith(QLatin1Char('/')))
    return exeFolder + p;
  // A path holding a drive colon or a "\\\\" network prefix, or starting with '/', is returned
  // unchanged.
  return p;
}

QString PackedSkinFile(const QString& dir, const QString& skinName) {
  return PathIgnoringCase(dir, skinName + QStringLiteral(".skz"));
}

QString SkinFolderOf(const QString& dir, const QString& skinName) {
  return PathIgnoringCase(dir, skinName) + QLatin1Char('/');
}

QString SkinOptionsFile(const QString& dir, const QString& skinName) {
  return PathIgnoringCase(dir, skinName + QStringLiteral("/Options.dat"));
}

bool LoadSkinSections(TkSkinManager& manager, TkSkinData& skinData,
                      const QString& fullSkinDirectory, const QString& skinName,
                      const std::function<void(const QString&)>& notify) {
  // Adds the trailing '/' that PackedSkinFile and the other path helpers expect.
  const QString dir =
      fullSkinDirectory.endsWith(QLatin1Char('/')) ? fullSkinDirectory : fullSkinDirectory + '/';
  const QString packed = PackedSkinFile(dir, skinName);
  const QString options = SkinOptionsFile(dir, skinName);
  TkSkinData fresh = skinData;
  TkGeneralDataArray table;
  // The packed file wins when both a package and a folder exist.
  if (QFileInfo(packed).isFile()) {
    // The read is capped at kMaxPackTotalSize.
    const QByteArray bytes = ReadSkinFile(packed, kMaxPackTotalSize);
    TkaSkinConvertor convertor;
    convertor.SetOwnedPackedData(std::make_unique<zip::TMemoryStream>(
        std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    try {
      convertor.ReadPackedData();
    } catch (const ESkinPackError& e) {
      // Rethrown with the file path in front, so the message names the package.
      throw ESkinPackError(packed.toStdString() + ": " + e.what());
    }
    if (!convertor.OptionsData)
      throw ESkinOptionsError(("The packed skin holds no options text: " + packed).toStdString());
    // For a package the skin folder is the skin directory itself. For a folder skin it is
    // "<dir><name>/".
    fresh.SkinFolder = dir;
    // designing is false in both loads, so the old-version notice never comes from here.
    table = ReadGeneralData(SkinOptionsIni::FromBytes(convertor.OptionsData->Data()), fresh, notify,
                            false);
  } else if (QFileInfo(options).isFile()) {
    fresh.SkinFolder = SkinFolderOf(dir, skinName);
    table = ReadGeneralData(SkinOptionsIni::FromFile(options), fresh, notify, false);
  } else {
    // Nothing has been committed yet: fresh and table are simply dropped.
    return false;
  }
  skinData = std::move(fresh);
  manager.gd = std::move(table);
  manager.UpdateSectionImages();
  return true;
}

QStringList GetSkinNames(const QString& dir, int kind, const QStringList& internalSkins,
                         QString* first) {
  QStringList names = internalSkins;
  const QString folder = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
  TSearchRec rec;
  // FindFirstEntry and FindNextEntry return 0 while an entry is found. An empty dir starts at
  // kErrorFileNotFound, so the loop body never runs.
  for (int found = dir.isEmpty() ? kErrorFileNotFound
                                 : FindFirstEntry(folder + QStringLiteral("*.*"),
                                                  faDirectory | faHidden, rec);
       found == 0; found = FindNextEntry(rec)) {
    const QString& name = rec.Name;
    // Names starting with a dot and links are skipped.
    if (name.startsWith(QLatin1Char('.')) || rec.IsLink) continue;
    // A folder counts only when it holds an options file.
    if ((rec.Attr & faDirectory) && (kind == 0 || kind == 2) &&
        QFileInfo(SkinOptionsFile(folder, name)).isFile())
      names << name;
    else if (!(rec.Attr & faDirectory) && (kind == 1 || kind == 2) &&
             name.endsWith(QLatin1String(".skz")))
      names << name.left(name.indexOf(QLatin1Char('.')));
  }
  EndFindEntries(rec);
  // first is taken before sorting. It is the first stored skin when there is one, otherwise the
  // first entry the search returned.
  if (first) *first = names.isEmpty() ? QString() : names.first();
  names.sort();
  return names;
}

}  // namespace kelmo::skin
