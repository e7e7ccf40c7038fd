// What is shown of a connect string: never a password. (The PostgreSQL store's own tests read
// connect strings and column types against a live server.)
#include <gtest/gtest.h>

#include "vandrel/store.h"

namespace vandrel::store {
namespace {

TEST(ConnectText, PasswordsAreMaskedWhereverTheyAppear) {
  EXPECT_EQ(MaskPasswords("host=x;password=secret;sslmode=require"),
            "host=x;password=*****;sslmode=require");
  EXPECT_EQ(MaskPasswords("PASSWORD = 'se;cr\\'et' ;x=1"), "PASSWORD = ***** ;x=1");
  EXPECT_EQ(MaskPasswords("cannot open 'postgresql://ann:pw@db.local:5432/shop?password=p2'"),
            "cannot open 'postgresql://ann:*****@db.local:5432/shop?password=*****'");
  for (const char* clear : {"postgresql://ann@db/shop", "postgresql://db:5432/s", "mypassword=1"}) {
    EXPECT_EQ(MaskPasswords(clear), clear);
  }
}

}  // namespace
}  // namespace vandrel::store
