// The settings profile: reading, editing and saving FIRMA rows, and the
// current profile that the ranking view reads.
#include "db/profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "db/schema.h"
#include "test_support.h"

namespace kroki::db {
namespace {

// Gives each test a project with its one default profile, whose ID is kept in first_. Members are
// destroyed in reverse order, so database_ closes before dir_ goes; keep dir_ declared first.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("proje.db");
    CreateProjectDatabase(path_, "");
    database_ = std::make_unique<Database>(path_, "");
    first_ = FirstProfileId(*database_);
  }

  testing::TempDir dir_;
  std::string path_;
  std::unique_ptr<Database> database_;
  std::int64_t first_ = 0;
};

TEST_F(ProfileTest, DefaultProfileReadsWithTypedGetters) {
  // No test data is inserted here: the values below are those of the default row that
  // CreateProjectDatabase puts into FIRMA.
  const Profile profile = Profile::Load(*database_, first_);
  EXPECT_EQ(profile.Id(), first_);
  EXPECT_EQ(profile.KoorDigit(), 100);
  EXPECT_EQ(profile.Tampon(), 30);
  EXPECT_EQ(profile.MaxObje(), 15);
  EXPECT_DOUBLE_EQ(profile.EBOran(), 1.41);
  EXPECT_EQ(profile.Kosegen(), 270);
  EXPECT_EQ(profile.Text("il"), "Ankara");
  EXPECT_TRUE(profile.Flag("Cephe"));
  EXPECT_FALSE(profile.Flag("Yazi_Dondur"));
  EXPECT_EQ(profile.Text("Sinirnot"), "harflendirilerek ölçü krokisinde gösterilmiştir.");
  // NULL reads as empty and zero.
  EXPECT_EQ(profile.Text("MUHTAR"), "");
  EXPECT_EQ(profile.Int("MaxAlan"), 0);
  // Text and Int flatten NULL to "" and 0; Get is the way to tell a missing value from an empty
  // one.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(profile.Get("TARIH")));
}

TEST_F(ProfileTest, ColumnsAreThoseOfTheTable) {
  const Profile profile = Profile::Load(*database_, first_);
  EXPECT_EQ(profile.Columns(), database_->ColumnNames("FIRMA"));
  // A name is found whatever its case and comes back in the table's own spelling, so koor_DIGIT
  // gives Koor_digit. The whole name has to match: a real column followed by more text gives
  // nullopt.
  EXPECT_EQ(profile.FindColumn("koor_DIGIT"), std::optional<std::string>("Koor_digit"));
  EXPECT_EQ(profile.FindColumn("Koor_digit; DROP TABLE FIRMA"), std::nullopt);
  EXPECT_TRUE(profile.IsBinary("kontrolimg"));
  EXPECT_FALSE(profile.IsBinary("Tampon"));
}

TEST_F(ProfileTest, SavedEditsReadBack) {
  Profile profile = Profile::Load(*database_, first_);
  EXPECT_FALSE(profile.Modified());
  profile.Set("Tampon", std::int64_t{45});
  profile.Set("EBOran", 1.5);
  // Holds both kinds of quote, a semicolon and a comment mark. It has to come back unchanged as
  // data, which fails if the save pastes it into the SQL unquoted.
  profile.Set("MUHTAR", std::string("Ali'nin \"oğlu\"; DROP TABLE FIRMA; --"));
  EXPECT_TRUE(profile.Modified());
  SaveProfile(*database_, profile);
  // Saving also resets the edit state of the profile it was given, so the same object can be
  // edited and saved again.
  EXPECT_FALSE(profile.Modified());

  const Profile back = Profile::Load(*database_, first_);
  EXPECT_EQ(back.Tampon(), 45);
  EXPECT_DOUBLE_EQ(back.EBOran(), 1.5);
  EXPECT_EQ(back.Text("MUHTAR"), "Ali'nin \"oğlu\"; DROP TABLE FIRMA; --");
  EXPECT_EQ(back.KoorDigit(), 100);  // untouched
}

TEST_F(ProfileTest, SaveWithoutChangesDoesNothing) {
  Profile profile = Profile::Load(*database_, first_);
  // With the row deleted, a save that tried to update it would fail. The first save passes because
  // nothing was edited; after one Set the same call has something to write, finds no row and
  // throws.
  database_->Exec("DELETE FROM FIRMA");
  EXPECT_NO_THROW(SaveProfile(*database_, profile));
  profile.Set("Tampon", std::int64_t{1});
  EXPECT_THROW(SaveProfile(*database_, profile), DbError);  // the row is gone
}

TEST_F(ProfileTest, UnknownColumnsAndTheKeyAreRefused) {
  Profile profile = Profile::Load(*database_, first_);
  // An unknown name, a name with SQL after it, a quoted name and an empty one. Quoting does not
  // help: the name is looked up as it stands, not parsed as SQL.
  const std::string bad[] = {"Yok", "Tampon = 1 --", "\"Tampon\"", ""};
  for (const std::string& column : bad) {
    EXPECT_THROW(profile.Get(column), DbError) << column;
    EXPECT_THROW(profile.Set(column, std::int64_t{1}), DbError) << column;
    EXPECT_THROW(profile.SetFromText(column, "1"), DbError) << column;
  }
  // ID is a real column, yet it cannot be set, in either case of its name. None of the refused
  // calls above or below may leave an edit behind, or Modified would turn true.
  EXPECT_THROW(profile.Set("ID", std::int64_t{99}), DbError);
  EXPECT_THROW(profile.SetFromText("id", "99"), DbError);
  EXPECT_FALSE(profile.Modified());
}

TEST_F(ProfileTest, TextIsConvertedToTheColumnsKind) {
  struct Case {
    const char* column;
    const char* text;
    Value stored;
  };
  // Empty text becomes NULL in the number columns but stays an empty string in text columns such
  // as IL. Flags take true and FALSE in either case as 1 and 0. The comparison is between
  // variants, so the type counts too: "2" in EBOran has to be stored as the real 2.0, not as the
  // integer 2.
  const Case cases[] = {
      {"Tampon", "25", std::int64_t{25}},
      {"Tampon", "-3", std::int64_t{-3}},
      {"Cephe", "true", std::int64_t{1}},
      {"Cephe", "FALSE", std::int64_t{0}},
      {"Tampon", "", Value{}},
      {"EBOran", "1.25", 1.25},
      {"EBOran", "2", 2.0},
      {"EBOran", "", Value{}},
      {"IL", "İzmir", std::string("İzmir")},
      {"IL", "", std::string()},
      {"TARIH", "2024-05-01", std::string("2024-05-01")},
  };
  for (const Case& c : cases) {
    // A new Profile for each case keeps the edit of one case out of the next save. The check then
    // loads the row once more, so it sees what was stored and not what this object remembers.
    Profile profile = Profile::Load(*database_, first_);
    profile.SetFromText(c.column, c.text);
    SaveProfile(*database_, profile);
    EXPECT_EQ(Profile::Load(*database_, first_).Get(c.column), c.stored) << c.column << "=" << c.text;
  }
}

TEST_F(ProfileTest, TextThatDoesNotFitIsRefused) {
  struct Case {
    const char* column;
    const char* text;
  };
  // The whole text has to be a number of the column's kind: "12x" fails for its tail, "1.5"
  // because Tampon is whole, and "1,5" because the decimal sign is a point. "nan" is refused
  // though common parsers take it, and kontrolimg is binary, so it accepts no text.
  const Case cases[] = {{"Tampon", "abc"}, {"Tampon", "1.5"}, {"Tampon", "12x"},  {"EBOran", "bir"},
                        {"EBOran", "1,5"}, {"EBOran", "nan"}, {"kontrolimg", "x"}};
  for (const Case& c : cases) {
    Profile profile = Profile::Load(*database_, first_);
    EXPECT_THROW(profile.SetFromText(c.column, c.text), DbError) << c.column << "=" << c.text;
  }
}

struct MaxObjeCase {
  const char* name;
  const char* text;
  bool accepted;
};

void PrintTo(const MaxObjeCase& c, std::ostream* out) { *out << c.name; }

// Takes the database and first_ from ProfileTest and adds the parameter, so each value runs
// against its own new project.
class MaxObjeRangeTest : public ProfileTest, public ::testing::WithParamInterface<MaxObjeCase> {};

TEST_P(MaxObjeRangeTest, OnlyWholeNumbersTheDivisionCanHoldAreAccepted) {
  const MaxObjeCase& c = GetParam();
  Profile profile = Profile::Load(*database_, first_);
  // A refusal has to name both the column and the permitted range, so that the user can correct
  // the value from the message alone.
  if (!c.accepted) {
    try {
      profile.SetFromText("MaxObje", c.text);
      FAIL() << "accepted " << c.text;
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find("MaxObje"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("from 1 to 2147483647"), std::string::npos) << e.what();
    }
    return;
  }
  profile.SetFromText("MaxObje", c.text);
  SaveProfile(*database_, profile);
  EXPECT_EQ(Profile::Load(*database_, first_).MaxObje(), std::stoll(c.text));
}

// The edges are tested from both sides: 1 and 2147483647 pass, 0 and 2147483648 do not. The
// largest 64-bit value would fit the database column, so it has to be stopped by the range. Empty
// text is refused here, whereas Tampon takes it as NULL.
INSTANTIATE_TEST_SUITE_P(Values, MaxObjeRangeTest,
                         ::testing::Values(MaxObjeCase{"one", "1", true}, MaxObjeCase{"sixty", "60", true},
                                           MaxObjeCase{"largest_int", "2147483647", true},
                                           MaxObjeCase{"zero", "0", false}, MaxObjeCase{"negative", "-5", false},
                                           MaxObjeCase{"empty", "", false},
                                           MaxObjeCase{"beyond_int", "2147483648", false},
                                           MaxObjeCase{"largest_int64", "9223372036854775807", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, MaxObjeStoredOutOfRangeIsAnErrorWhenRead) {
  // Another program may have written anything into the row.
  for (const char* stored : {"9223372036854775807", "0", "NULL", "'many'"}) {
    // Plain SQL goes round the check in SetFromText. The value is pasted in as SQL, so NULL is a
    // real NULL and 'many' is text.
    database_->Exec(std::string("UPDATE FIRMA SET MaxObje = ") + stored);
    // Loading the row still succeeds; the error comes when MaxObje is called. Unlike Int, which
    // reads NULL as 0, this getter has to throw for NULL as well.
    const Profile profile = Profile::Load(*database_, first_);
    EXPECT_THROW(profile.MaxObje(), DbError) << stored;
  }
}

TEST_F(ProfileTest, ProfilesAreChosenByIdOrTheFirst) {
  const std::int64_t second = InsertDefaultProfile(*database_);
  EXPECT_EQ(ProfileIds(*database_), (std::vector<std::int64_t>{first_, second}));
  // Without an ID the choice falls on the first profile; a given ID has to exist. There is no
  // fallback to the first one when it does not, as second + 10 shows.
  EXPECT_EQ(ChooseProfile(*database_, std::nullopt), first_);
  EXPECT_EQ(ChooseProfile(*database_, second), second);
  EXPECT_THROW(ChooseProfile(*database_, second + 10), DbError);
  EXPECT_THROW(Profile::Load(*database_, second + 10), DbError);
  database_->Exec("DELETE FROM FIRMA");
  EXPECT_THROW(FirstProfileId(*database_), DbError);
}

TEST_F(ProfileTest, RankingViewUsesTheWeightsOfTheCurrentProfile) {
  const std::int64_t second = InsertDefaultProfile(*database_);
  // The first profile weighs only Doluluk, the second only Komsuluk, so the score tells which
  // profile the view used.
  database_->Prepare("UPDATE FIRMA SET Doluluk = ?1, Komsuluk = ?2, Oranti = ?3 WHERE ID = ?4")
      .BindAll(1, 0, 0, first_)
      .Run();
  database_->Prepare("UPDATE FIRMA SET Doluluk = ?1, Komsuluk = ?2, Oranti = ?3 WHERE ID = ?4")
      .BindAll(0, 2, 0, second)
      .Run();
  // One row is enough: overlap 1 of a sum of 2 gives 1/2 × weight 1 = 0.5 under the first profile,
  // and komsu 10 × weight 2 = 20 under the second.
  database_->Exec(
      "INSERT INTO parselBBdetay (adi, overlapadi, ovelapalan, sumoverlapalan, komsu, sow) "
      "VALUES ('1/1', '1/2', 1, 2, 10, 0)");
  // Runs the query anew at each call, so it sees the profile set just before. A NULL or an integer
  // from the view makes std::get throw, which fails the test.
  const auto oranti = [&] { return std::get<double>(database_->QueryValue("SELECT Oranti FROM qrparam1")); };

  EXPECT_EQ(RecordedCurrentProfile(*database_), std::nullopt);
  EXPECT_DOUBLE_EQ(oranti(), 0.5);  // the first profile without a record
  SetCurrentProfile(*database_, second);
  EXPECT_EQ(RecordedCurrentProfile(*database_), second);
  EXPECT_DOUBLE_EQ(oranti(), 20.0);
  SetCurrentProfile(*database_, first_);
  EXPECT_DOUBLE_EQ(oranti(), 0.5);
}

}  // namespace
}  // namespace kroki::db
