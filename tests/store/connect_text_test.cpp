#include "store/connect_text.h"

#include <gtest/gtest.h>

#include "store/column_type.h"
#include "test_support.h"
#include "vandrel/store.h"

namespace vandrel::store {
namespace {

using test::CatchError;

TEST(ConnectText, PairsAreSplitOnSemicolonsOutsideQuotes) {
  const auto pairs =
      ParseKeywordPairs(" Password = 'a;b\\'c' ;; sslmode=require;connect_timeout=5 ;host=");
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].keyword, "password");
  EXPECT_EQ(pairs[0].value, "a;b'c");
  EXPECT_EQ(pairs[1].keyword, "sslmode");
  EXPECT_EQ(pairs[1].value, "require");
  EXPECT_EQ(pairs[2].value, "5");
  EXPECT_EQ(pairs[3].value, "");
  for (const char* bad : {"password", "=x", "password='open", "password='a' b"}) {
    EXPECT_EQ(CatchError([&] { ParseKeywordPairs(bad); }).number(), kErrBadConnect) << bad;
  }
}

TEST(ConnectText, PasswordsAreMaskedWhereverTheyAppear) {
  EXPECT_EQ(MaskPasswords("host=x;password=secret;sslmode=require"),
            "host=x;password=*****;sslmode=require");
  EXPECT_EQ(MaskPasswords("PASSWORD = 'se;cr\\'et' ;x=1"), "PASSWORD = ***** ;x=1");
  EXPECT_EQ(MaskPasswords("cannot open 'postgresql://ann:pw@db.local:5432/shop?password=p2'"),
            "cannot open 'postgresql://ann:*****@db.local:5432/shop?password=*****'");
  EXPECT_EQ(MaskPasswords("postgresql://ann@db/shop"), "postgresql://ann@db/shop");
  EXPECT_EQ(MaskPasswords("postgresql://db:5432/shop"), "postgresql://db:5432/shop");
  EXPECT_EQ(MaskPasswords("mypassword=1"), "mypassword=1");
}

TEST(ConnectText, PostgresTypesTakeTheRulesOfTheirSqlTwins) {
  // integer is 32 bits here, where SQLite's INTEGER is 64.
  EXPECT_EQ(PostgresColumnType("integer").max, 2147483647);
  const ColumnType money = PostgresColumnType("numeric(10,2)");
  EXPECT_EQ(money.kind, ColumnKind::Decimal);
  EXPECT_EQ(money.scale, 2);
  EXPECT_EQ(PostgresColumnType("character varying(20)").length, 20);
  // The modifier sits inside the name.
  EXPECT_EQ(PostgresColumnType("timestamp(3) without time zone").kind, ColumnKind::DateTime);
  // No local rule: the server judges. (BIT is a Boolean to SQLite, a bit string here.)
  for (const char* other : {"uuid", "jsonb", "bit(1)", "integer[]", "money", "code3"}) {
    EXPECT_EQ(PostgresColumnType(other).kind, ColumnKind::Any) << other;
  }
}

}  // namespace
}  // namespace vandrel::store
