// The program's display texts by name: each its id in the language section of
// the settings file and its built-in default (UTF-8; "|" and "\r" stand for
// line breaks as the settings file has them). Fetch one with LangText.
// A fixed text the settings file has no id for is a named UTF-8 string beside
// them (the windows fill a %1 with QString::arg, FormatText fills a %s).
#pragma once

#include <cstdint>
#include <string_view>

namespace kordalt {

struct TText {
    // Key looked up in the language section of the settings file. Two constants with the same id
    // read the same entry, so a new text needs an id no other constant or range covers.
    int32_t Id;
    // Used when the settings file has no entry for Id. It views a string literal, so it stays
    // valid for the whole run. A string_view carries its own length, so code that needs a C string
    // should pass the size along rather than rely on data() alone.
    std::string_view Default;

    // The same text where a missing one shows nothing.
    constexpr TText WithoutDefault() const { return {Id, {}}; }
};

// Texts with consecutive ids and one default, as lists that windows number.
struct TTextRange {
    // Id of text 0 of the range; text i has id First + i.
    int32_t First;
    // How many consecutive ids the range owns. operator[] does not check it, so callers keep i
    // within 0..Count-1; a larger index quietly reads whichever text owns the next id.
    int32_t Count;
    // Shared by every text of the range, so each missing entry of the range shows this same
    // fallback.
    std::string_view Default;

    // Text `i`, counted from 0.
    constexpr TText operator[](int32_t i) const { return {First + i, Default}; }
};

// --- Main menu
inline constexpr TText kAppTitle{1000, "Kordalt"};
// Same default as kAppTitle but its own id, 1009, so the settings file can word the menu caption
// and the program title differently.
inline constexpr TText kMenuCaption{1009, "Kordalt"};
inline constexpr TText kMenuNetworkGame{1001, "Сетевая игра"};
inline constexpr TText kMenuNewGame{1002, "Новая игра"};
inline constexpr TText kMenuLoadGame{1003, "Загрузить игру"};
inline constexpr TText kMenuHallOfFame{1004, "Зал славы"};
inline constexpr TText kMenuSettings{1005, "Настройки"};
inline constexpr TText kMenuHelp{1006, "Помощь"};
inline constexpr TText kMenuAbout{1007, "Об авторах"};
inline constexpr TText kMenuExit{1008, "Выход"};
inline constexpr TText kMenuInternetGame{1010, "Интернет игра"};
// Unlike the fixed strings below, which use QString::arg's %1, this text uses %s, the placeholder
// FormatText fills.
inline constexpr TText kMenuVersion{1011, "Версия %s"};  // the version
// Ids need not follow the sections: these two sit in the 31xx message block while being listed
// with the main menu.
inline constexpr TText kConnectionLost{3138, "Соединение прервано"};
inline constexpr TText kNoTcpIp{3139, "TCP/IP не найден"};
// Fixed: the settings file has no texts for them.
inline constexpr const char* kCannotStart = "Игра не может запуститься.\n%1";      // why
// The escaped quotes wrap the file name that QString::arg puts in place of %1.
inline constexpr const char* kCannotOpenFile = "Не удаётся открыть файл \"%1\".";  // the file
// Why a --session-create or --session-join launch, or a join, did not open its session.
inline constexpr const char* kLaunchPortInUse =
    "Порт %1 занят другой программой или игрой.\nДругой порт задаёт --session-port.";   // the port
// Each of these four takes the session name or host through QString::arg, so each keeps its
// placeholders numbered from %1.
inline constexpr const char* kLaunchSessionNotFound = "Игра \"%1\" не найдена.";        // the session
inline constexpr const char* kLaunchNoAnswer = "Сервер игры \"%1\" не отвечает.";       // the session
// Two placeholders: chained arg calls fill the lowest number first, so .arg(host).arg(port) puts
// the host at %1 and the port at %2.
inline constexpr const char* kLaunchHostNoAnswer = "Сервер %1, порт %2, не отвечает.";  // the host, the port
inline constexpr const char* kLaunchFailed = "Сетевая служба не открыла игру \"%1\".";  // the session
// Why the launch options were refused; the wizard is offered instead.
inline constexpr const char* kLaunchOptionsRefused = "Параметры сетевой игры в командной строке не приняты.";
// Names the option that has no value. kLaunchEmptyValue below is for an option that has one, but
// it is empty.
inline constexpr const char* kLaunchNoValue = "У параметра %1 нет значения.";     // the option
inline constexpr const char* kLaunchEmptyValue = "Значение параметра %1 пусто.";  // the option
// 1 to 65535 is the TCP port range without 0. %1 gets the option and %2 the refused value, in that
// order.
inline constexpr const char* kLaunchBadPort =
    "%1 %2: порт должен быть целым числом от 1 до 65535.";  // the option, its value
// Together with the next two lines, these cover the ways the required session options can be
// wrong: both given, neither given, or no player name.
inline constexpr const char* kLaunchBothSessions = "Заданы и --session-create, и --session-join: нужен один.";
inline constexpr const char* kLaunchNoSession = "Не задан ни --session-create, ни --session-join.";
inline constexpr const char* kLaunchNoPlayer = "Не задан --session-player: нет имени игрока.";
// Has no placeholder, so it is shown as it stands.
inline constexpr const char* kActionFailed = "Произошла ошибка, действие не выполнено. Игра продолжается.";
// In Qt the & makes the letter after it the button's keyboard mnemonic, so moving it moves the
// shortcut.
inline constexpr const char* kHelpClose = "&Закрыть";
inline constexpr const char* kHelpFileMissing = "Файл помощи не найден: %1";  // the file
// Base names of the Kordalt pool, 20 slots each; a number is appended.
inline constexpr TTextRange kKordaltBaseNames{1100, 11, "?"};

// --- New game: states and rulers
inline constexpr TTextRange kStateNames{1111, 20, "Ошибка"};  // index: the state's number - 1
// Ten ids, 1140..1149, after kStateNames ends at 1130. kKordaltBaseNames (1100..1110) and
// kStateNames (1111..1130) abut with no gap, so growing either Count would run into the other. For
// example, kRulerNames[9] is id 1149.
inline constexpr TTextRange kRulerNames{1140, 10, "Ошибка"};
// Ids 1180..1187. With an empty default, a missing entry leaves that row blank instead of showing
// the error word the ranges above fall back to.
inline constexpr TTextRange kHallOfFameRulerNames{1180, 8, ""};  // the default rows

// --- Set-up window
inline constexpr TText kStartCaption{2000, "Новая игра"};
// The \r in the default is a settings-file line break, so this button caption takes two lines.
inline constexpr TText kStartGenerateMap{2001, "Генерация\rновой карты"};
inline constexpr TText kStartChooseTerritory{2002, "Выбор\rтерритории"};
inline constexpr TText kStartExit{2003, "Выход"};
inline constexpr TText kStartHelp{2004, "Помощь"};
inline constexpr TText kStartMap{2005, "Карта"};
inline constexpr TText kStartTraining{2006, "Тренировка"};
inline constexpr TText kStartNormal{2007, "Нормальный"};
inline constexpr TText kStartExpert{2008, "Эксперт"};
inline constexpr TText kStartTrainingAbout{2009, "1"};
inline constexpr TText kStartNormalAbout{2010, "2"};
inline constexpr TText kStartExpertAbout{2011, "3"};
inline constexpr TText kStartMapSize{2012, "Размер территории"};
inline constexpr TText kStartStates{2013, "Количество государств"};
inline constexpr TText kStartHumans{2014, "Количество людей\rна карте:"};
inline constexpr TText kStartDifficulty{2015, "Сложность игры:"};
inline constexpr TText kStartPleaseWait{2016, "Пожалуйста подождите..."};
inline constexpr TText kStartComputersMove{2017, "Ходят компьютерные игроки"};
inline constexpr TText kStartBattles{2018, "Просчитываются сражения"};
inline constexpr TText kStartYear{2019, "Год:"};
// Empty default: without entry 2020 the dialog gets no title text.
inline constexpr TText kOpenDialogTitle{2020, ""};
// The 3500 block goes normal, expert, training, while the difficulty buttons at 2006..2008 go
// training, normal, expert. An index into one order can't be reused for the other.
inline constexpr TText kLevelNormal{3500, "Нормальная игра"};
inline constexpr TText kLevelExpert{3501, "Профессиональная игра"};
inline constexpr TText kLevelTraining{3502, "Тренировочная игра"};
// Each "|" becomes a line break, so the doubled "||" leaves one empty line after the first word.
inline constexpr TText kGeneratingMap{3108, "Подождите||создается|новая|карта"};
// Read raw: "|" separates the description from the mask.
inline constexpr TText kSavedGameFilter{1174, ""};

// --- State choice
inline constexpr TText kSelectGosCaption{3000, "Выбор территории"};
// Texts of the state-choice window take ids 3000..3004; kStateTaken below uses the 31xx message
// block.
inline constexpr TText kSelectGosConfirm{3001, "Потверждаю выбор"};
inline constexpr TText kSelectGosReject{3002, "Меня не устаивает\r эта территория"};
inline constexpr TText kSelectGosPrompt{3003, "Выберите себе государство"};
inline constexpr TText kSelectGosRulerName{3004, "Ваше имя"};
// The \r breaks this notice into two lines.
inline constexpr TText kStateTaken{3110, "Извините\rэта территория уже выбрана"};

// --- Defeat and victory screen
inline constexpr TText kProcCaption{1200, ""};
// This text, the caption above it and the rest of the screen's texts, 1200..1208, all have empty
// defaults. Without those settings entries the screen shows no words.
inline constexpr TText kProcLoseBefore{1201, ""};
inline constexpr TText kProcLoseAfter{1202, ""};
inline constexpr TText kProcLoseVerdict{1203, ""};
inline constexpr TText kProcLoseClose{1204, ""};
inline constexpr TText kProcWinGreeting{1205, ""};
inline constexpr TText kProcWinMessage{1206, ""};
inline constexpr TText kProcWinBanner{1207, ""};
inline constexpr TText kProcWinClose{1208, ""};

// --- Player hand-over and turn banner
inline constexpr TText kSelectPlayerCaption{1300, ""};
// The 1300..1302 texts have empty defaults, unlike the 1350..1354 set below, which has built-in
// wording.
inline constexpr TText kSelectPlayerOk{1301, ""};
inline constexpr TText kSelectPlayerRequest{1302, ""};
inline constexpr TText kSelectManCaption{1350, "Выбор игрока"};
inline constexpr TText kSelectManOk{1351, "OK"};
// The \r puts the label on two lines, and the value is shown after the colon.
inline constexpr TText kSelectManTimes{1352, "Время\rпотраченное на игру :"};
inline constexpr TText kSelectManYear{1353, "Год"};
inline constexpr TText kSelectManBanner{1354, "ВАШ ХОД"};

// --- Network waiting window
inline constexpr TText kMultiPlayerCaption{1400, "MultiPlayer"};
inline constexpr TText kMultiPlayerAbort{1401, "Прервать игру"};
inline constexpr TText kMultiPlayerOthersPlay{1402, "Подождите, пока остальные игроки сделают свой ход"};
// Its default is in English, unlike its neighbours; the settings file can still replace it.
inline constexpr TText kMultiPlayerSending{1403, "Synchronization and sending of data"};
inline constexpr TText kServerLeavesQuestion{3122, "Будут ли другие игроки продолжать игру без Вас ?"};
// Empty default, so without entry 3123 the question shows no words.
inline constexpr TText kAbortGameQuestion{3123, ""};
inline constexpr TText kSessionLostText{3136, "Связь с сетевой игрой потеряна."};
inline constexpr TText kServerSending{3137, ""};

// --- Main screen
inline constexpr TText kMainCaption{1500, "Kordalt"};
// Ids 1501..1504, in the order the trailing comment gives. Index 4 would already read 1505,
// kInfoTab, since operator[] does not stop at Count.
inline constexpr TTextRange kMainButtonHints{1501, 4, ""};     // Next, Exit, Pass, Help
// Index i of both ranges is the same button, so hint 1501 + i goes with caption 1586 + i; Pass is
// 1503 and 1588. kStatusYear at 1590 follows right after the captions end at 1589.
inline constexpr TTextRange kMainButtonCaptions{1586, 4, ""};  // the same
inline constexpr TText kInfoTab{1505, ""};
// Each tab's id comes just before its own texts: info 1505 then 1506..1511, economy 1513 then
// 1514..1544, science 1545 then 1546..1563, borders 1564 then 1568..1572, shop 1574 then
// 1575..1582, chat 1583 then 1584.
inline constexpr TText kEconomyTab{1513, ""};
inline constexpr TText kScienceTab{1545, ""};
inline constexpr TText kBordersTab{1564, ""};
inline constexpr TText kShopTab{1574, ""};
inline constexpr TText kChatTab{1583, ""};
inline constexpr TText kSaveDialogTitle{1585, ""};
inline constexpr TText kStatusYear{1590, ""};  // the year
inline constexpr TText kEndGameQuestion{3119, "Вы уверены, что хотите закончить игру ?"};
inline constexpr TText kSaveBeforeLeavingQuestion{3120, "Сохранить игру желаете ?"};
// As a TText, the value sent in the language field of web requests comes from the settings file,
// so translating this entry changes what is sent.
inline constexpr TText kWebLanguage{3179, "Russian"};  // the language field of web requests

// --- Main screen, information and chat pages
inline constexpr TText kInfoEvents{1506, ""};
inline constexpr TText kInfoChronicle{1507, ""};
inline constexpr TText kInfoBattles{1508, "Битвы :"};
// Same default as kSelectManYear and kGamesYear, but separate ids let each place be worded on its
// own.
inline constexpr TText kNewsYear{1509, "Год"};
inline constexpr TText kInfoSettings{1510, ""};
inline constexpr TText kInfoSave{1511, ""};
inline constexpr TText kChatPlayers{1584, ""};
// Id 1173 sits between kOrderTrainName (1172) and kSavedGameFilter (1174), so the order names
// can't be treated as one range.
inline constexpr TText kOutOfGame{1173, "вне игры:"};
inline constexpr TText kArmyChart{3176, "Армия"};
inline constexpr TText kMoraleChart{3177, "Мораль"};

// --- Main screen, economy page
inline constexpr TText kSquareKm{1165, "кв.км"};
inline constexpr TText kPeople{1166, "чел."};
inline constexpr TText kSeedCaption{1514, ""};
// Seven ids, 1515..1521. The hints range starts at 1522, so panel i's title and hint are always 7
// ids apart.
inline constexpr TTextRange kEconomyPanelTitles{1515, 7, ""};
inline constexpr TTextRange kEconomyPanelHints{1522, 7, ""};
// Sixteen ids, 1529..1544, ending just before kScienceTab at 1545.
inline constexpr TTextRange kEconomySummaryCaptions{1529, 16, ""};
inline constexpr TText kSellGrainQuestion{3112, "Вы уверены, что не хотите сначала обработать землю ?"};
inline constexpr TText kNoMoneyToTrain{3113, "У Вас недостаточно денег!"};
// %d takes the count of scientists; kDismissSoldiersQuestion below does the same for soldiers.
inline constexpr TText kDismissScientistsQuestion{3114, "Вы уверены, что хотите уволить %d учёных?"};
inline constexpr TText kDismissSoldiersQuestion{3115, "Вы уверены, что хотите уволить %d солдат?"};
// Fixed: why an action refuses, where the settings file has no text for it.
inline constexpr const char* kBadActionValue = "Недопустимое значение!";
// These fixed refusals have no placeholders and bypass LangText, so they show this wording
// whatever the settings file holds.
inline constexpr const char* kNoPeasants = "У Вас недостаточно крестьян!";
inline constexpr const char* kNoGrain = "У Вас недостаточно зерна!";
inline constexpr const char* kNoFieldsToSow = "Столько полей засеять нельзя!";
inline constexpr const char* kNoFreeScientists = "У Вас нет столько свободных учёных!";
inline constexpr const char* kNoReserveSoldiers = "У Вас нет столько солдат в резерве!";
inline constexpr const char* kNotYourKordalt = "Это не Ваш Kordalt!";

// --- Main screen, science page
inline constexpr TTextRange kScienceBranches{1546, 6, ""};
// Id 1552 sits between kScienceBranches (1546..1551) and kScienceNeededCaptions (1553..1558), so
// branch i's name and its needed caption are 7 ids apart.
inline constexpr TText kScienceLevel{1552, ""};
inline constexpr TTextRange kScienceNeededCaptions{1553, 6, ""};
inline constexpr TText kScienceYears{1559, ""};
inline constexpr TText kScienceForOneYear{1560, ""};
inline constexpr TText kScienceFree{1561, ""};
inline constexpr TText kScienceRecallAll{1562, ""};
inline constexpr TText kScienceRecallAllHint{1563, ""};
// Outside the 1546..1563 science block, at 1593.
inline constexpr TText kScienceNeeded{1593, ""};  // the scientists needed

// --- Main screen, borders page
inline constexpr TText kBordersReserve{1568, ""};
inline constexpr TText kBordersChronicle{1569, ""};
inline constexpr TText kBordersAllRest{1570, ""};
inline constexpr TText kBordersAllRestHint{1571, ""};
inline constexpr TText kBordersCharts{1572, ""};
inline constexpr TText kBordersFrontSlider{1596, ""};
// Its default is the bare "%d", so without entry 1597 only the number is shown.
inline constexpr TText kBordersSquaresWon{1597, "%d"};
// Ids 1591 and 1592 sit just after kStatusYear (1590) and before kScienceNeeded (1593).
inline constexpr TText kMiniMapNormal{1591, ""};
inline constexpr TText kMiniMapWorld{1592, ""};
// Fixed: the settings file has no text for it.
inline constexpr const char* kMiniMapNames = "Названия";
// Eight single texts with consecutive ids 1156..1163. They are not a TTextRange, so each label is
// fetched by its own constant.
inline constexpr TText kKordaltTroops{1156, ""};
inline constexpr TText kKordaltName{1157, ""};
inline constexpr TText kKordaltAge{1158, ""};
inline constexpr TText kKordaltMastery{1159, ""};
inline constexpr TText kKordaltCondition{1160, ""};
inline constexpr TText kKordaltMark{1161, ""};
inline constexpr TText kKordaltOrder{1162, ""};
inline constexpr TText kKordaltSpeed{1163, ""};
// Order names use ids 1169, 1171, 1172 and 1175; the ids in between belong to other texts, so no
// index can step from one order to the next.
inline constexpr TText kOrderFortifyName{1169, ""};
inline constexpr TText kOrderRestName{1171, ""};
inline constexpr TText kOrderTrainName{1172, ""};
inline constexpr TText kOrderAttackName{1175, ""};  // the target state's name
inline constexpr TText kDismissKordalt{1176, ""};
// The question lives in the 31xx message block, away from kDismissKordalt at 1176.
inline constexpr TText kDismissKordaltQuestion{3111, ""};

// --- Main screen, Kordalt shop
// The name box's preset; a name left as it is keeps the pool's name.
inline constexpr TText kDefaultKordaltName{1164, "По умолчанию"};
// Eight ids, 1575..1582, ending just before kChatTab at 1583.
inline constexpr TTextRange kShopCaptions{1575, 8, ""};
inline constexpr TText kNoFreeKordaltSlot{0, "Все Kordaltы уже забиты, не могу купить"};
inline constexpr TText kNoMoneyForKordalt{3116, "У Вас недостаточно денег для покупки"};
// The adjacent literals join at compile time into one default. The \r at the end of the first one
// is the line break between the two sentences.
inline constexpr TText kTooFewFronts{3117,
                                     "Для малого числа фронтов, Вы хотите иметь много Kordaltов\r"
                                     "Нет уж! Либо увеличивайте число границ, либо обходитесь чем есть!"};
// %d takes the maximum number of Kordalts.
inline constexpr TText kKordaltLimit{3118, "Максимальное количество Kordaltов: %d"};  // the limit

// --- Year loop and turn report
inline constexpr TText kNoHumans{3101, "Где люди ?!!!"};
// kVictory and kVictoryChat have the same default but different ids, so the settings file can word
// the window notice and the chat line separately. Each takes the winning state's name at %s.
inline constexpr TText kVictory{
    3102, "Игра окончена.\rГосударство %s одержало сокрушительную победу над противниками!"};
inline constexpr TText kVictoryChat{
    3103, "Игра окончена.\rГосударство %s одержало сокрушительную победу над противниками!"};
inline constexpr TText kHumansLost{
    3104, "Все люди погибли\rИгра окончена\rМашина снова одержала победу над человеком!"};
inline constexpr TText kGameDrawn{3105, "Игра затянулась.\rНичейный результат.\rСпасибо за тормозную игру!"};
inline constexpr TText kClosingNotice{3106, ""};
// The two literals join with no \r, so the default is a single line.
inline constexpr TText kSelfTestClosing{
    3121,
    "Блок предупреждения ошибок закрывает программу. Просьба при повторении "
    "ошибки связаться с разработчиком"};
// %s takes the released Kordalt's name.
inline constexpr TText kKordaltReleased{3200,
                                        "В связи с изменением границы, Ваш Kordalt %s остался не у дел, "
                                        "и был с почётом отправлен на заслуженный отдых"};
inline constexpr TText kOverpopulation{3201, ""};
inline constexpr TText kPopulationGrowth{3202, ""};
// Two %d fields, filled in order: the amount of grain first, then its value.
inline constexpr TText kHarvest{3203, "Ваши крестьяне вырастили %d тонн зерна, на сумму %d $"};
// Six ids, 3204..3209. Branch 5 reads 3209, and kScientistsPaid follows at 3210.
inline constexpr TTextRange kResearchLevelReached{3204, 6, ""};  // index: the branch
// The turn report's texts 3210..3219 all have empty defaults, so a missing entry contributes an
// empty line or nothing.
inline constexpr TText kScientistsPaid{3210, ""};
inline constexpr TText kGrainSoldForScientists{3211, ""};
inline constexpr TText kAllScientistsLeft{3212, ""};
inline constexpr TText kSomeScientistsLeft{3213, ""};
inline constexpr TText kSoldiersPaid{3214, ""};
inline constexpr TText kGrainSoldForSoldiers{3215, ""};
inline constexpr TText kWholeArmyLeft{3216, ""};
inline constexpr TText kSomeSoldiersLeft{3217, ""};
inline constexpr TText kKordaltExperience{3218, ""};
inline constexpr TText kKordaltDied{3219, ""};
// Id 3227 sits apart from the 3210..3219 run, just before kInternetGameFile at 3228.
inline constexpr TText kKordaltDiedAttacking{3227, ""};

// --- Battles
inline constexpr TText kBattleOpening{3300, ""};
// Battle texts take 3300..3323 and, apart from the few with built-in wording, default to empty.
inline constexpr TText kBattleBorderArmy{3301, ""};
inline constexpr TText kBattleNoRetreat{3302, ""};
inline constexpr TText kBattleHomeArmyNext{3303, ""};
inline constexpr TText kBattleAttackLeader{3304, ""};
inline constexpr TText kBattleStart{3305, ""};  // the battle list opens a battle on this exact text
inline constexpr TText kBattleFanfare{3306, ""};
inline constexpr TText kBattleDefenceCommander{3307, "Командовать войсками защиты будет+mKordalt[z].Name"};
inline constexpr TText kBattleFortified{3308,
                                        "Он хорошо подготовил войска к защите и теперь не "
                                        "позавидуешь нападающим"};
inline constexpr TText kBattleNoCommander{3309,
                                          "У защищающейся стороны нет командира, пришлось выбрать "
                                          "кандидатуру из народа"};
inline constexpr TText kBattleCandidateName{3310, "Ополченец"};
inline constexpr TText kBattleArmiesFace{3311, ""};
inline constexpr TText kBattleMove{3312, "Ходит +mGos[a].Name"};
inline constexpr TText kBattleDraw{3313, ""};
inline constexpr TText kNoTactic{3314, ""};
inline constexpr TText kArmyDestroyed{3315, ""};
inline constexpr TText kBattleLosses{3316, ""};
inline constexpr TText kBattleMorale{3317, ""};
inline constexpr TText kSquaresCaptured{3318, ""};
inline constexpr TText kStateDestroyed{3319, ""};
inline constexpr TText kPlayerOverthrown{3320, ""};
inline constexpr TText kBattleResult{3322, ""};
inline constexpr TText kBattleResultCaptured{3323, ""};

// --- Rules data file
inline constexpr TText kDamagedRulesFile{3107, "У вас испорчен файл загрузки DIM.DAT"};
// Ids 7050..7054. Troop type 1 is index 0, id 7050; type 5 is id 7054.
inline constexpr TTextRange kTroopNames{7050, 5, ""};    // index: the troop type - 1
// Ids 7100..7109. For kTacticTexts, answered tactic 3 against tactic 2 gives index 10*(3-1) + 2-1
// = 21, id 7222. Its 100 ids, 7201..7300, cover all ten by ten pairs.
inline constexpr TTextRange kTacticNames{7100, 10, ""};  // index: the tactic - 1
// Index: 10 (the tactic answered - 1) + the tactic - 1.
inline constexpr TTextRange kTacticTexts{7201, 100, ""};

// --- Saved games
inline constexpr TText kDamagedSavedGame{
    3220, "Эта сохраненная игра старой версии.\n\rС новой версией она работать не будет."};
// Each kind of saved game that can't be loaded here has its own refusal id: 3221, 3222 and 3228.
inline constexpr TText kNetworkGameFile{3221, "Это сетевая игра. Попробуйте загрузить другую игру"};
inline constexpr TText kLocalGameFile{3222, "Это одиночная игра. Попробуйте загрузить другую игру"};
inline constexpr TText kInternetGameFile{3228, "Это Internet игра. Попробуйте загрузить другую игру"};

// --- Hall of fame
inline constexpr TText kRecordsCaption{6000, ""};
inline constexpr TText kRecordsTitle{6001, ""};
inline constexpr TText kRecordsClose{6002, ""};
inline constexpr TText kRecordsResetPointer{6003, ""};
// Seven column headers, 6004..6010. kRecordsLastGame uses 6012, outside the range.
inline constexpr TTextRange kRecordsHeaders{6004, 7, ""};
inline constexpr TText kRecordsLastGame{6012, ""};
// The file name is part of the text, so only this message changes if the text is edited.
inline constexpr TText kRecordsNotWritten{3223, "Не удалось записать таблицу рекордов в файл dim.rec"};
inline constexpr TText kRecordsResetQuestion{3224,
                                             "Вы уверены, что хотите очистить таблицу от своих рекордов ?"};
inline constexpr TText kRecordsWwwFirst{3225, ""};
inline constexpr TText kRecordsWwwSecond{3226, ""};
// Fixed: the settings file has no texts for them.
inline constexpr const char* kRecordsDefaultButton = "Х";
// A one-character caption with the hint below as its tooltip text; both bypass the settings file.
inline constexpr const char* kRecordsDefaultHint = "Рекорды по-умолчанию";
// Two placeholders, filled in order by chained QString::arg: the picture file at %1, the reason at
// %2.
inline constexpr const char* kRecordsPictureNotLoaded = "Картинка %1 не загружена: %2";  // the file, why
inline constexpr const char* kRecordsFileDamaged =
    "Файл рекордов %1 повреждён или не читается. Показана таблица по умолчанию.";  // the file

// --- Settings dialog
inline constexpr TText kPreferenceCaption{4000, "Настройка"};
// Dialog texts run 4000..4011, then 4015..4017.
inline constexpr TText kPreferenceApply{4001, "Применить"};
inline constexpr TText kPreferenceClose{4002, "Закрыть"};
inline constexpr TText kPreferenceMusic{4003, "Музыка"};
inline constexpr TText kPreferenceSinglePlayer{
    4004, "Не показывать окно выбора игрока. Работает только для 1 человека."};
inline constexpr TText kPreferenceHideGraphics{4005,
                                               "Спрятать графические элементы. Для медленных компьютеров."};
inline constexpr TText kPreferenceHints{4006, "Показать всплывающие подсказки. Для начинающих."};
inline constexpr TText kPreferenceScrolling{4007, "Показывать скроллинг текста с помощью"};
inline constexpr TText kPreferenceLanguage{4008, "Язык"};
inline constexpr TText kPreferenceAskToSave{4009, ""};
inline constexpr TText kPreferenceKordaltsDie{4010, ""};
inline constexpr TText kPreferenceServer{4011, ""};
inline constexpr TText kPreferenceRememberPage{4015, ""};
inline constexpr TText kPreferenceLogChat{4016, ""};
// The chat-file filter string beside it alternates a description and a mask, with "|" between
// each, so entries come in pairs.
inline constexpr TText kPreferenceChatFileTitle{4017, ""};
// Fixed: the settings file has no text for it.
inline constexpr const char* kChatFileFilter = "Все файлы (*.*)|*.*|Обычный текст (*.txt)|*.txt";

// --- Charts
inline constexpr TText kGraphCaption{5000, "Графики достижений цивилизаций"};
inline constexpr TText kGraphClose{5001, "Закрыть"};
inline constexpr TText kGraphChoose{5003, "Выберите параметр"};
// Twelve criteria, 5050..5061, all falling back to one shared default. kGraphFilters continues at
// 5062..5066.
inline constexpr TTextRange kGraphCriteria{5050, 12, "Критерий"};
inline constexpr TTextRange kGraphFilters{5062, 5, ""};

// --- Connection wizard
inline constexpr TText kWizardCaption{6100, ""};
// Every wizard text, 6100..6113, has an empty default, so the wizard shows its wording only when
// the settings file has these entries.
inline constexpr TText kWizardProviderPrompt{6101, ""};
inline constexpr TText kWizardBack{6102, ""};
inline constexpr TText kWizardNext{6103, ""};
inline constexpr TText kWizardCancel{6104, ""};
inline constexpr TText kWizardSessionTypePrompt{6105, ""};
inline constexpr TText kWizardNewGame{6106, ""};
inline constexpr TText kWizardJoinGame{6107, ""};
inline constexpr TText kWizardNewSessionPrompt{6108, ""};
inline constexpr TText kWizardSessionName{6109, ""};
inline constexpr TText kWizardPlayerName{6110, ""};
inline constexpr TText kWizardProposedSessionName{6111, ""};
inline constexpr TText kWizardJoinPrompt{6112, ""};
inline constexpr TText kWizardFinish{6113, ""};
// Fixed: the settings file has no texts for them.
inline constexpr const char* kWizardCannotInitialize = "Не удаётся запустить службу сеансов (%s)";  // why
// These fixed strings use %s, the FormatText placeholder, not QString::arg's %1.
inline constexpr const char* kWizardSessionListFailed = "Не удаётся получить список игр";
inline constexpr const char* kWizardSessionCannotOpen =
    "Не удаётся открыть игру %s: возможно, её уже нет";  // the game's name

// --- Network lobby and chat
inline constexpr TText kLobbyCaption{7000, "Connect"};
// Lobby ids 7000..7013 end well before kTroopNames at 7050.
inline constexpr TText kLobbyExit{7001, "Выход"};
inline constexpr TText kLobbyNewGame{7002, "Новая игра"};
inline constexpr TText kLobbyLoadGame{7003, "Загрузить игру"};
inline constexpr TText kLobbyReady{7004, "Готов"};
inline constexpr TText kLobbyGreeting{7005, "Привет"};
inline constexpr TText kLobbyMap{7006, "КАРТА"};
inline constexpr TText kLobbyServer{7007, "Сервер"};
inline constexpr TText kLobbyTurnLength{7008, "Продолжительность хода (мин.)"};
inline constexpr TText kLobbyStates{7009, "Количество стран"};
inline constexpr TText kLobbyClient{7010, "Клиент"};
inline constexpr TText kLobbyPlayers{7011, "Список участников игры"};
// %s takes the player's name; the next line uses it the same way.
inline constexpr TText kLobbyDisconnect{7012, "Отключить %s"};         // the player's name
inline constexpr TText kLobbyDisconnected{7013, "Отключен игрок %s"};  // the player's name
inline constexpr TText kPlayerLeftSession{3124, ""};
// The "|" splits the default into two lines.
inline constexpr TText kNameTaken{3125, "Игрок с таким именем в игре уже есть.|Смените имя пожалуйста."};
inline constexpr TText kNameTakenNotice{3126, "Некто пытался зайти под зарегистрированным именем"};
inline constexpr TText kChatFirstLine{3127, "--------------- Игровой чат ----------------"};
inline constexpr TText kChatGreeting{3128, ""};  // the own name
inline constexpr TText kPlayerJoined{3129, ""};  // the version
inline constexpr TText kPlayerLeftGame{3130, ""};
inline constexpr TText kServerClosedGame{3131, ""};
inline constexpr TText kSavedGamePlayers{3133, ""};
inline constexpr TText kSavedGameLeftPlayers{3134, ""};
inline constexpr TText kPlayersDifferQuestion{3135, ""};
// The unique-address refusal and its notice for others use 3140 and 3141, after kNoTcpIp at 3139.
inline constexpr TText kAddressNotUnique{3140, "IP адрес должен быть уникальным"};
inline constexpr TText kAddressNotUniqueNotice{3141, "Некто пытается зайти под одинаковым IP адресом"};
inline constexpr TText kNewMapNotice{3142, ""};  // the version
// Fixed: the settings file has no texts for them.
inline constexpr const char* kFewerFreeStatesThanPlayers = "Свободных стран меньше, чем игроков.";
// Both fields are %s, so the size limit must already be a string when FormatText fills it; the
// file name comes first.
inline constexpr const char* kChatLogFull =
    "Журнал чата %s достиг %s КБ: запись в него остановлена";  // the file, the limit
inline constexpr const char* kChatLogNotWritten = "Не удалось записать журнал чата %s: %s";  // the file, why

// --- Internet windows
inline constexpr TText kNoConnection{3150, "Ошибка соединения"};
inline constexpr TText kWrongVersion{3151, "Некорректная версия"};
// The default ends in a space so the count appended after it stays apart from the colon.
inline constexpr TText kGamesFound{3152, "Найдено игр : "};  // the number follows
inline constexpr TText kGamesName{3153, "Name"};
inline constexpr TText kGamesPlayers{3154, "Игроков"};
inline constexpr TText kBadNameOrPassword{3155, "Указано неправильное имя или пароль"};
inline constexpr TText kRegisterQuestion{3156, "Зарегистрировать ?"};
inline constexpr TText kNameRegistered{3157, "Игрок с эти именем уже существует"};
inline constexpr TText kPlayerRegistered{3158, "Игрок успешно зарегистрирован"};
inline constexpr TText kNoSuchPlayer{3159, "Игрок не найден. Зарегистрируйтесь!"};
inline constexpr TText kWrongPassword{3160, "Неправильный пароль"};
inline constexpr TText kGameNameTaken{3161, "Игра с таким именем уже существует"};
// Same default as kGamesName, but a separate id, so the two lists' headers can differ.
inline constexpr TText kPlayersName{3162, "Name"};
inline constexpr TText kPlayersRating{3163, "Рейтинг"};
inline constexpr TText kCreateGameLabel{3164, "Название игры:"};
inline constexpr TText kCreateGameCreate{3165, "Создать"};
inline constexpr TText kCreateGameCancel{3166, "Отменить"};
inline constexpr TText kInternetAddress{3167, ""};
inline constexpr TText kInternetAccount{3168, ""};
inline constexpr TText kInternetGames{3169, ""};
inline constexpr TText kInternetRegisterButton{3170, ""};
inline constexpr TText kInternetUpdateButton{3171, ""};
inline constexpr TText kInternetCreateGameButton{3172, ""};
inline constexpr TText kInternetJoinButton{3173, ""};
inline constexpr TText kInternetCloseButton{3174, ""};
// Retry question shown when reporting to the Internet server fails.
inline constexpr TText kRetryEndReport{3175, "Ошибка соединения с Internet сервером. Повторить ?"};
inline constexpr TText kGamesYear{3178, "Год"};
inline constexpr TText kGamesLanguage{3180, "Язык"};
// Fixed: the settings file has no texts for them.
inline constexpr const char* kInternetGamesCaption = "Зал Интернет";
// Fixed labels and captions of the Internet windows; none has a placeholder, and none can be
// replaced from the settings file.
inline constexpr const char* kInternetNameLabel = "Имя";
inline constexpr const char* kInternetPasswordLabel = "Пароль";
inline constexpr const char* kGamesUpdating = "Обновление ....";
inline constexpr const char* kBadGameName = "Имя не правельно";
inline constexpr const char* kGameInfoCaption = "Информация об игре";
inline constexpr const char* kGameInfoUpdate = "Обновить";
inline constexpr const char* kGameInfoClose = "Закрыть";
inline constexpr const char* kListingServerWait = "Связь с сервером ...";
inline constexpr const char* kListingServerCancel = "Отмена";

}  // namespace kordalt
