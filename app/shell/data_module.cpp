// The data module: connections of the central segment and the acts
// database, the domain test, the engine's input requests.
#include "data_module.h"

#include "domain/common.h"
#include "firebird/database_name.h"
#include "skinwnd/auto_skin_hook.h"

namespace kelmo {

namespace {

// The class lists the module stores with its skin manager: the framework
// classes of the program's forms' controls, by the category whose wrapper
// skins them (a blank first line, as the lists are kept). Labels are made
// transparent by every scan; splitters and speed buttons have no wrapper.
const std::array<const char*, skin::kThirdPartyCount> kStoredClassLists = {
    "\r\nTEdit\r\nTMemo\r\nTRichEdit\r\nTListBox\r\nTDirectoryListBox\r\nTFileListBox"
    "\r\nTSpinEdit\r\nTXtSpinEdit\r\nTDateEdit",  // edits
    "\r\nTButton",                                // buttons
    "\r\nTBitBtn",                                // bit buttons
    "\r\nTCheckBox\r\nTRadioButton",              // check boxes
    "\r\nTComboBox",                              // combo boxes
    "\r\nTDBGrid\r\nTStringGrid",                 // grids
    "\r\nTGroupBox\r\nTRadioGroup",               // group boxes
    "\r\nTListView",                              // list views
    "\r\nTPanel",                                 // panels
    "\r\nTTreeView",                              // tree views
    " ",                                          // other makers' combo edits
    " ",                                          // other makers' grids
    " ",                                          // virtual trees
    "\r\nTPageControl",                           // page controls
    "\r\nTTabControl",                            // tab controls
    "\r\nTToolBar",                               // tool bars
    "\r\nTStatusBar",                             // status bars
    "\r\nTSpeedButton\r\nTXtSpeedButton",         // speed buttons
};

void StoreSkinClassLists(skin::ThirdPartyList& lists) {
  for (int i = 0; i < skin::kThirdPartyCount; ++i)
    lists.SetListText(i, QString::fromLatin1(kStoredClassLists[std::size_t(i)]));
}

}  // namespace

TDM::TDM(const QString& instanceTag)
    : CS_base(instanceTag + QStringLiteral(".CS_base")),
      CS_tranz(CS_base),
      qCheckIdent(CS_base, &CS_tranz),
      con1(instanceTag + QStringLiteral(".con1")) {
  // As the data module stores it: not active, so reading it loads nothing.
  // Switched on, its thread hook skins the forms, dialogs and menus.
  skinwnd::StartAutoSkinning();
  kSkin = std::make_unique<skin::TkSkinManagerComponent>();
  kSkin->BeginLoading();
  kSkin->SetActive(false);
  StoreSkinClassLists(kSkin->ThirdParty);
  kSkin->Loaded();
}

void TDM::DataModuleCreate(const QStringList& arguments, const AccountSource& account) {
  // The desktop engine needs no session of its own here: the DBF SQL layer
  // opens each folder when a query names it.
  inputRequestHandlerInstalled_ = true;
  inOmsDomain_ = IsOMSDomain(account);
  if (inOmsDomain_) cmdUser_ = arguments.size() >= 2 ? arguments.first() : QString();
}

int TDM::InputReqCallBack(InputRequest& request) const {
  request.selection = 3;
  return kInputSupplied;
}

bool TDM::ConnectCS() {
  try {
    CS_base.Close();
    CS_base.setParams({QStringLiteral("user_name=SYSDBA"),
                       QStringLiteral("password=") + DefaultFirebirdPassword(),
                       QStringLiteral("lc_ctype=WIN1251")});
    CS_base.Open();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace kelmo
