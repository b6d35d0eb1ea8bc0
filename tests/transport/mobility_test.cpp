// Mobility models of a triangle: field-velocity tables, their layouts and
// temperature tables, the field law, the temperature factor and the order in
// which the deck's model flags decide.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "common/stop.hpp"
#include "mesh/mesh.hpp"
#include "run/settings.hpp"
#include "transport/element_fields.hpp"
#include "transport/mobility.hpp"

namespace semitri {
namespace {

// Four rows at 1, 2, 3, 4 kV/cm with velocity/field 1000, 900, 800, 700.
void set_table(Settings& s, int type) {
  s.evnpoint = 4;
  s.evfiletype = type;
  s.evstep1 = s.evstep2 = 1000.0;
  s.evsplitrow = 3;
  s.evtable.allocate(3, 4);
  const double f[4] = {1e3, 2e3, 3e3, 4e3}, v[4] = {1e6, 1.8e6, 2.4e6, 2.8e6};
  for (int r = 1; r <= 4; ++r) {
    s.evtable(1, r) = f[r - 1];
    s.evtable(2, r) = v[r - 1];
    s.evtable(3, r) = v[r - 1] / f[r - 1];
  }
}

struct MobilityFixture : ::testing::Test {
  Settings s;
  Mesh m;
  void SetUp() override {
    allocatemesh(m, 3, 2, 0, 1, 0);
    // Triangle 1 inside the device window, triangle 2 outside it.
    m.xelem(1) = 0.5, m.yelem(1) = 0.5;
    m.xelem(2) = 2.0, m.yelem(2) = 0.5;
    s.xend[1] = 0.0, s.xend[2] = 1.0, s.yend[1] = 1.0, s.yend[2] = 0.0;
    for (int e = 1; e <= 2; ++e) {
      m.munelem(e) = 1350.0;
      m.mupelem(e) = 480.0;
      m.telement(e) = 300.0;
      m.elemregion(e) = 1;
      // A drift field along -x: the potential falls along x, electrons flow
      // with it (jn against the potential gradient).
      m.elemfield(e, kGradpotx) = -2500.0;
      m.elemfield(e, kEfieldx) = -2500.0;
      m.elemfield(e, kJnx) = 10.0;
      m.elemfield(e, kGradpoty) = 100.0;
      m.elemfield(e, kEfieldy) = 100.0;
      m.elemfield(e, kJny) = 1.0;  // same sign as the gradient: no parallel field
    }
  }
  double mu(int e, int code) {
    MobilityFault f;
    const double v = elementmobility(s, m, e, code, f);
    EXPECT_FALSE(f.fatal());
    return v;
  }
};

TEST(FieldVelocityTable, EveryLayoutGivesTheTableValues) {
  struct Case {
    double e, want;
  };
  const Case cases[] = {
      {500.0, 1000.0},   // below the first field: ratio of row 1
      {1e3, 1000.0},     // at the first field
      {2500.0, 840.0},   // interior: velocity interpolated, divided by E
      {3e3, 800.0},      // on a row
      {4e3, 700.0},      // at the last field: saturation velocity / E
      {5e3, 560.0},      // beyond it
  };
  for (int type : {1, 2, 3}) {
    Settings s;
    set_table(s, type);
    for (const Case& c : cases) {
      MobilityFault f;
      EXPECT_NEAR(useemu(s, c.e, 300.0, 1, f), c.want, 1e-9 * c.want)
          << "type " << type << " E " << c.e;
      EXPECT_FALSE(f.fatal());
    }
  }
}

TEST(FieldVelocityTable, RoundedUniformFieldsStayInsideTheTable) {
  // A last field a little above the uniform step: the row taken from the
  // step would be the last one, and its successor lies outside the table.
  for (int type : {2, 3}) {
    Settings s;
    set_table(s, type);
    s.evtable(1, 4) = 4000.0001;
    s.evtable(3, 4) = s.evtable(2, 4) / s.evtable(1, 4);
    MobilityFault f;
    const double e = 4000.00005;
    EXPECT_NEAR(useemu(s, e, 300.0, 1, f), 2.8e6 / e, 1e-3) << "type " << type;
  }
}

TEST(FieldVelocityTable, TemperatureFactorScalesOnlyTheInterior) {
  Settings s;
  set_table(s, 1);
  s.usemutfactor = true;
  s.Tmode = 1;
  s.mutfactor.allocate(8);
  s.mutfactor(1) = 300.0;
  s.mutfactor(2) = -1.5;
  const double k = std::pow(2.0, -1.5);
  MobilityFault f;
  EXPECT_NEAR(useemu(s, 2500.0, 600.0, 1, f), 840.0 * k, 1e-9);
  EXPECT_NEAR(useemu(s, 3e3, 600.0, 1, f), 800.0 * k, 1e-9);  // exact row
  EXPECT_DOUBLE_EQ(useemu(s, 500.0, 600.0, 1, f), 1000.0);     // low field
  EXPECT_DOUBLE_EQ(useemu(s, 5e3, 600.0, 1, f), 560.0);        // saturation
}

TEST(FieldVelocityTable, NanFieldIsAFatalFaultRaisedAfterTheLoop) {
  Settings s;
  set_table(s, 2);
  MobilityFault f;
  EXPECT_EQ(useemu(s, std::numeric_limits<double>::quiet_NaN(), 300.0, 1, f), 0.0);
  ASSERT_EQ(f.kind, MobilityFault::nan_field);
  std::ostringstream out;
  try {
    raise_mobility_fault(out, f);
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  EXPECT_NE(out.str().find("In the useemu funciton, electric field is nan."), std::string::npos);
}

TEST(FieldVelocityTables, TemperatureInterpolationBetweenTables) {
  Settings s;
  set_table(s, 1);
  s.evtcount = 2;
  s.evttemp.allocate(2);
  s.evttemp(1) = 300.0;
  s.evttemp(2) = 400.0;
  s.evttable.allocate(3, 4, 2);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c) {
      s.evttable(c, r, 1) = s.evtable(c, r);
      s.evttable(c, r, 2) = (c == 1 ? 1.0 : 0.5) * s.evtable(c, r);
    }
  MobilityFault f;
  // On a tabulated field: the ratios 800 and 400, a quarter of the way.
  EXPECT_NEAR(useemut(s, 3e3, 325.0, f), 700.0, 1e-9);
  EXPECT_NEAR(useemut(s, 3e3, 250.0, f), 800.0, 1e-9);  // below the first table
  EXPECT_NEAR(useemut(s, 3e3, 450.0, f), 400.0, 1e-9);  // above the last
  EXPECT_NEAR(useemut(s, 2500.0, 350.0, f), 0.75 * 840.0, 1e-9);
}

TEST(FieldLaw, TypesAndTheCapAtExp50) {
  Settings s;
  s.fieldmutype.allocate(1);
  s.fieldmupar.allocate(8, 1);
  s.fieldmupar(1, 1) = 2.0;   // c electrons
  s.fieldmupar(2, 1) = 0.1;   // b electrons
  s.fieldmupar(3, 1) = 3.0;   // c holes
  s.fieldmupar(4, 1) = 0.2;   // b holes
  struct Case {
    int type;
    double fx, fy, want_n;
  };
  const Case cases[] = {
      {1, 9.0, 16.0, 2.0 * std::exp(0.4)},  {1, 9.0, -16.0, 2.0},
      {2, 9.0, 16.0, 2.0 * std::exp(0.3)},  {11, 9.0, -16.0, 2.0 * std::exp(0.4)},
      {11, 9.0, 16.0, 2.0},                 {21, -9.0, 16.0, 2.0 * std::exp(0.3)},
      {21, 9.0, 16.0, 2.0},                 {5, 9.0, 16.0, 0.0},
      {2, 360000.0, 0.0, 2.0 * 5.184705528587072e21},  // b sqrt(F) = 60
  };
  for (const Case& c : cases) {
    s.fieldmutype(1) = c.type;
    EXPECT_NEAR(fieldmobilityn(s, 1, 1, c.fx, c.fy), c.want_n, 1e-12 * c.want_n)
        << "type " << c.type;
  }
  s.fieldmutype(1) = 2;
  EXPECT_NEAR(fieldmobilityp(s, 1, 1, 25.0, 0.0), 3.0 * std::exp(1.0), 1e-12);
}

TEST(TemperatureFactor, Modes) {
  Settings s;
  s.mutfactor.allocate(8);
  s.mutfactor(1) = 300.0, s.mutfactor(2) = -2.0, s.mutfactor(3) = 150.0, s.mutfactor(4) = 1.0;
  s.Tmode = 1;
  EXPECT_DOUBLE_EQ(mobilitytfactor(s, 600.0, 1, 1), 0.25);
  EXPECT_DOUBLE_EQ(mobilitytfactor(s, 600.0, 2, 1), 0.25);
  s.Tmode = 2;
  EXPECT_DOUBLE_EQ(mobilitytfactor(s, 600.0, 2, 1), 4.0);
  s.Tmode = 3;
  EXPECT_DOUBLE_EQ(mobilitytfactor(s, 600.0, 1, 1), 1.0);
}

TEST_F(MobilityFixture, ConstantRegionMobilityByDefault) {
  EXPECT_EQ(mu(1, 1), 1350.0);
  EXPECT_EQ(mu(1, 2), 1350.0);
  EXPECT_EQ(mu(1, 3), 480.0);
  EXPECT_EQ(mu(1, 4), 480.0);
  EXPECT_EQ(mu(1, 5), 0.0);
  s.usemutfactor = true;  // alone it changes nothing
  s.Tmode = 1;
  s.mutfactor.allocate(8);
  s.mutfactor(1) = 150.0, s.mutfactor(2) = 1.0;
  EXPECT_EQ(mu(1, 1), 1350.0);
}

TEST_F(MobilityFixture, FieldVelocityProfileInsideAndOutsideTheWindow) {
  set_table(s, 2);
  s.useevprofile = true;
  // Inside: both electron codes use the x rule, E = 2500 V/cm.
  EXPECT_NEAR(mu(1, 1), 840.0, 1e-9);
  EXPECT_NEAR(mu(1, 2), 840.0, 1e-9);
  // Current along the potential gradient: parallel field 0, ratio of row 1.
  m.elemfield(1, kJnx) = -10.0;
  EXPECT_DOUBLE_EQ(mu(1, 1), 1000.0);
  // Outside with the temperature factor: the scaled region mobility.
  s.usemutfactor = true;
  s.Tmode = 1;
  s.mutfactor.allocate(8);
  s.mutfactor(1) = 150.0, s.mutfactor(2) = 1.0;
  EXPECT_DOUBLE_EQ(mu(2, 1), 2.0 * 1350.0);
  EXPECT_EQ(mu(2, 3), 480.0);  // never on holes
}

TEST_F(MobilityFixture, TemperatureTablesUseTheChannelTemperature) {
  set_table(s, 1);
  s.useevversust = true;
  s.evtcount = 2;
  s.evttemp.allocate(2);
  s.evttemp(1) = 300.0, s.evttemp(2) = 400.0;
  s.evttable.allocate(3, 4, 2);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c)
      s.evttable(c, r, 1) = s.evttable(c, r, 2) = s.evtable(c, r);
  for (int r = 1; r <= 4; ++r) s.evttable(2, r, 2) *= 0.5, s.evttable(3, r, 2) *= 0.5;
  EXPECT_NEAR(mu(1, 1), 840.0, 1e-9);
  s.usechannelavet = true;
  s.chanavewin[1] = 0.0, s.chanavewin[2] = 1.0, s.chanavewin[3] = 1.0, s.chanavewin[4] = 0.0;
  s.devicetemp = 400.0;
  EXPECT_NEAR(mu(1, 1), 420.0, 1e-9);
}

TEST_F(MobilityFixture, OutsideFunctionsAreFaultsRaisedByTheCaller) {
  s.useemupfunc = true;
  MobilityFault f;
  EXPECT_EQ(elementmobility(s, m, 1, 3, f), 0.0);
  EXPECT_EQ(f.kind, MobilityFault::hole_function);
  EXPECT_EQ(f.elem, 1);
  EXPECT_EQ(mu(1, 1), 1350.0);  // electrons unaffected
  s.useemupfunc = false;
  s.useemunfunc = true;
  std::ostringstream out;
  EXPECT_THROW(elementmobility(out, s, m, 1, 1), RunStop);
  EXPECT_NE(out.str().find("libemufunc.so"), std::string::npos);
}

TEST(MobilityFault, MergedFaultsKeepTheLowestTriangle) {
  // Threads of an element loop merge their faults in any order; the one kept
  // is the one a serial loop would meet first.
  auto fault = [](MobilityFault::Kind kind, int e) {
    MobilityFault f;
    f.kind = kind;
    f.elem = e;
    return f;
  };
  const MobilityFault late = fault(MobilityFault::electron_function, 9000);
  const MobilityFault early = fault(MobilityFault::hole_function, 12);
  for (bool early_first : {true, false}) {
    MobilityFault all;
    all.merge(early_first ? early : late);
    all.merge(early_first ? late : early);
    EXPECT_EQ(all.kind, MobilityFault::hole_function);
    EXPECT_EQ(all.elem, 12);
  }
  // A field that is not a number names its triangle too.
  Settings s;
  MobilityFault nan;
  EXPECT_EQ(useemu(s, std::nan(""), 300.0, 77, nan), 0.0);
  EXPECT_EQ(nan.kind, MobilityFault::nan_field);
  EXPECT_EQ(nan.elem, 77);
}

TEST_F(MobilityFixture, MobilityProfileWindow) {
  set_table(s, 2);
  s.usedvprofile = true;
  s.dvstart = 0.0, s.dvend = 1.0;
  m.munaux(1) = 1e6;  // profile velocity, cm/s
  // E = 2500: min(1e6 / 2500, ratio(1) = 1000).
  EXPECT_DOUBLE_EQ(mu(1, 1), 400.0);
  m.munaux(1) = 1e7;
  EXPECT_DOUBLE_EQ(mu(1, 1), 1000.0);
  // Below 50 V/cm the table.
  m.elemfield(1, kEfieldx) = -10.0;
  EXPECT_DOUBLE_EQ(mu(1, 1), 1000.0);
  // Without a table the profile's own mobility.
  s.evnpoint = 0;
  m.munelem(1) = 321.0;
  EXPECT_DOUBLE_EQ(mu(1, 1), 321.0);
}

}  // namespace
}  // namespace semitri
