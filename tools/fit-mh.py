#!/usr/bin/python3
"""Fit the coefficient records of the "_mh" real-fluid family.

The family describes each fluid by the Martin-Hou equation of state together
with a vapour-pressure equation, a saturated-liquid density equation and an
ideal-gas Cv polynomial, all in English units (R, psia, ft^3/lbm, Btu/lbm).
Only one record (R11) comes with published constants; this tool derives the
others from modern reference equations of state.

Source of the reference equations: the fluid files in shared/data/fluids/
(CoolProp's JSON fluid library, MIT licence, see LICENSE-CoolProp there).
Each file holds a multiparameter Helmholtz-energy equation ("EOS"[0]) whose
bibliographic key ("BibTeX_EOS") is written into the header of the output for
every fluid.  The Helmholtz equation is evaluated here directly from the
term lists of the file; nothing else of that library is used.

What is fitted (per fluid):
  * vapour pressure: the form of the fluid code (log10 form for codes 1..8,
    ln form for the others), minimax fit of ln P against the reference
    saturation pressure (phase equilibrium of the reference equation for
    pure fluids; the bubble- and dew-line equations of the reference file for
    the pseudo-pure blends), the table's (Tc, Pc) being one more point; the
    range starts above the triple point where the form cannot follow the
    curve down there within 1 %;
  * Martin-Hou constants: for a given co-volume b the pressure (and the
    residual enthalpy) is linear in A_i, B_i, C_i (and A6, B6 when the
    fluid's alpha is not 0), so the fit is a pair of linear programmes:
    the largest relative pressure error on a P-v-T grid of the vapour and
    the supercritical gas first, then the dense supercritical fluid and the
    vapour's residual enthalpy with that error held; both keep the critical
    point conditions P(vc, Tc) = Pc, dP/dv = 0, d2P/dv2 = 0 exactly and every
    checked isotherm falling; b >= 0 comes from a one-dimensional search;
  * saturated-liquid density: linear least squares with LiqA = 1/vc;
  * ideal-gas Cv polynomial: linear least squares on the reference ideal part;
  * X and Y: so that the saturated liquid has h = 0 Btu/lbm and
    s = 0 Btu/lbm-R at -40 F (419.67 R), as the published R11 record gives
    with the family's own formulas; fluids whose critical temperature is not
    at least 20 R above -40 F take that reference at their normal boiling
    point (14.696 psia).
Tc, Pc, vc, k, alpha, Ttriple and BlendFlag come from the family's code
table; published coefficients (R134a's vapour pressure, R407C's bubble, dew
and vaporisation rows) are kept as they are and only checked.

Usage:
  /usr/bin/python3 tools/fit-mh.py [--only NAME[,NAME...]] [--data DIR]
        [--out data/mh-fitted.txt] [--tables tests/data/mh-reference]
Re-running the tool over all fluids rewrites data/mh-fitted.txt and the
reference tables tests/data/mh-reference/<NAME>.csv.
"""

import argparse
import json
import math
import os
import sys

import numpy as np
from scipy.linalg import null_space
from scipy.integrate import quad
from scipy.optimize import brentq, linprog

# ---------------------------------------------------------------- units
PSI = 6894.757293168          # Pa per psia
LBFT3 = 16.01846337396        # kg/m^3 per lbm/ft^3
BTU_LB = 2326.0               # J/kg per Btu/lbm
BTU_LBR = 4186.8              # J/kg-K per Btu/lbm-R
J_FAMILY = 0.185053           # Btu per psia ft^3, as the family's enthalpy uses
T_REF = 419.67                # -40 F in R
P_NBP = 14.695949             # 1 atm in psia


def k_to_r(t):
    return t * 1.8


def r_to_k(t):
    return t / 1.8


# ---------------------------------------------------------------- reference EOS
class ReferenceEos:
    """Multiparameter Helmholtz equation read from one fluid file.

    Residual part: the term types of the files used here (power, exponential,
    Gaussian, Gao's B term and the non-analytic critical terms).  Ideal part:
    only its second temperature derivative is needed (the ideal-gas Cv) and
    the terms linear in tau drop out of it.  Derivatives with respect to
    delta and tau are taken by complex step, which is exact to rounding for
    these analytic terms.
    """

    def __init__(self, path):
        with open(path) as f:
            d = json.load(f)
        self.info = d['INFO']
        eos = d['EOS'][0]
        self.key = eos.get('BibTeX_EOS', '')
        self.pseudo_pure = bool(eos.get('pseudo_pure', False))
        self.M = eos['molar_mass']                  # kg/mol
        self.Ru = eos['gas_constant']               # J/mol-K
        self.R = self.Ru / self.M                   # J/kg-K
        red = eos['STATES']['reducing']
        self.Tr = red['T']
        self.rhor = red['rhomolar'] * self.M        # kg/m^3
        self.pr = red['p']
        self.Tmax = eos.get('T_max', 2.0 * self.Tr)
        self.Ttriple = eos.get('Ttriple', 0.0)
        self.alphar = eos['alphar']
        self.alpha0 = eos['alpha0']
        self.anc = d.get('ANCILLARIES', {})
        known = {'ResidualHelmholtzPower', 'ResidualHelmholtzExponential',
                 'ResidualHelmholtzGaussian', 'ResidualHelmholtzGaoB',
                 'ResidualHelmholtzNonAnalytic'}
        for t in self.alphar:
            if t['type'] not in known:
                raise ValueError('residual term type %s not handled' % t['type'])
        for t in self.alphar:
            for k, v in list(t.items()):
                if isinstance(v, list):
                    t[k] = np.array(v, dtype=float)

    # residual Helmholtz energy (delta, tau may be complex scalars)
    def ar(self, tau, delta):
        s = 0.0
        for t in self.alphar:
            ty = t['type']
            if ty == 'ResidualHelmholtzPower':
                l = t['l']
                e = np.where(l > 0, np.exp(-delta ** np.where(l > 0, l, 1.0)), 1.0)
                s = s + np.sum(t['n'] * delta ** t['d'] * tau ** t['t'] * e)
            elif ty == 'ResidualHelmholtzExponential':
                s = s + np.sum(t['n'] * delta ** t['d'] * tau ** t['t']
                               * np.exp(-t['g'] * delta ** t['l']))
            elif ty == 'ResidualHelmholtzGaussian':
                s = s + np.sum(t['n'] * delta ** t['d'] * tau ** t['t']
                               * np.exp(-t['eta'] * (delta - t['epsilon']) ** 2
                                        - t['beta'] * (tau - t['gamma']) ** 2))
            elif ty == 'ResidualHelmholtzGaoB':
                s = s + np.sum(t['n'] * delta ** t['d'] * tau ** t['t']
                               * np.exp(t['eta'] * (delta - t['epsilon']) ** 2
                                        + 1.0 / (t['beta'] * (tau - t['gamma']) ** 2 + t['b'])))
            elif ty == 'ResidualHelmholtzNonAnalytic':
                dd = (delta - 1.0) ** 2
                theta = (1.0 - tau) + t['A'] * dd ** (1.0 / (2.0 * t['beta']))
                Delta = theta ** 2 + t['B'] * dd ** t['a']
                psi = np.exp(-t['C'] * dd - t['D'] * (tau - 1.0) ** 2)
                s = s + np.sum(t['n'] * Delta ** t['b'] * delta * psi)
        return s

    H = 1e-30

    def ar_delta(self, tau, delta):
        return np.imag(self.ar(tau, delta + 1j * self.H)) / self.H

    def ar_tau(self, tau, delta):
        return np.imag(self.ar(tau + 1j * self.H, delta)) / self.H

    def pressure(self, rho, T):
        """Pa from kg/m^3 and K."""
        delta = rho / self.rhor
        tau = self.Tr / T
        return rho * self.R * T * (1.0 + delta * self.ar_delta(tau, delta))

    def dpdrho(self, rho, T):
        h = rho * 1e-6
        return (self.pressure(rho + h, T) - self.pressure(rho - h, T)) / (2 * h)

    def gibbs_res(self, rho, T):
        """g/(R T) without the terms that depend on T only."""
        delta = rho / self.rhor
        tau = self.Tr / T
        return 1.0 + self.ar(tau, delta) + delta * self.ar_delta(tau, delta) + math.log(delta)

    def h_res(self, rho, T):
        """Enthalpy minus its ideal-gas value at the same T, J/kg."""
        delta = rho / self.rhor
        tau = self.Tr / T
        return self.R * T * (tau * self.ar_tau(tau, delta) + delta * self.ar_delta(tau, delta))

    def s_res(self, rho, T):
        """Entropy minus its ideal-gas value at the same T and density, J/kg-K."""
        delta = rho / self.rhor
        tau = self.Tr / T
        return self.R * (tau * self.ar_tau(tau, delta) - self.ar(tau, delta))

    def h_s_from(self, T, rho, T0, rho0):
        """h and s at (T, rho) minus their values at (T0, rho0), J/kg and J/kg-K."""
        cp = quad(lambda t: self.cv0_over_R(t) + 1.0, T0, T, limit=200)[0] * self.R
        cvt = quad(lambda t: self.cv0_over_R(t) / t, T0, T, limit=200)[0] * self.R
        dh = cp + self.h_res(rho, T) - self.h_res(rho0, T0)
        ds = cvt - self.R * math.log(rho / rho0) + self.s_res(rho, T) - self.s_res(rho0, T0)
        return dh, ds

    def cv0_over_R(self, T):
        tau = self.Tr / T
        c = 0.0
        for t in self.alpha0:
            ty = t['type']
            if ty == 'IdealGasHelmholtzLogTau':
                c += t['a']
            elif ty == 'IdealGasHelmholtzPower':
                for n, e in zip(t['n'], t['t']):
                    c += -n * e * (e - 1.0) * tau ** e
            elif ty == 'IdealGasHelmholtzPlanckEinstein':
                for n, e in zip(t['n'], t['t']):
                    x = e * tau
                    c += n * x * x * math.exp(x) / (math.exp(x) - 1.0) ** 2
            elif ty == 'IdealGasHelmholtzPlanckEinsteinFunctionT':
                for n, v in zip(t['n'], t['v']):
                    x = v / t['Tcrit'] * tau
                    c += n * x * x * math.exp(x) / (math.exp(x) - 1.0) ** 2
            elif ty == 'IdealGasHelmholtzCP0Constant':
                c += t['cp_over_R']
            elif ty == 'IdealGasHelmholtzCP0PolyT':
                for n, e in zip(t['c'], t['t']):
                    c += n * T ** e
            elif ty in ('IdealGasHelmholtzLead', 'IdealGasHelmholtzEnthalpyEntropyOffset'):
                pass
            else:
                raise ValueError('ideal term type %s not handled' % ty)
        return c

    # ancillary equations (starting values, and the blends' bubble/dew lines)
    def ancillary(self, name, T):
        a = self.anc[name]
        Tr = a['T_r']
        theta = max(1.0 - T / Tr, 0.0)
        s = sum(n * theta ** e for n, e in zip(a['n'], a['t']))
        # density ancillaries are molar; the tool works per kg
        scale = self.M if name.startswith('rho') else 1.0
        if a['type'].endswith('noexp'):
            return scale * a['reducing_value'] * (1.0 + s)
        if a.get('using_tau_r', False):
            s *= Tr / T
        return scale * a['reducing_value'] * math.exp(s)

    def anc_range(self, name):
        a = self.anc[name]
        return a['Tmin'], a['Tmax']

    def vapour_density(self, p, T, guess=None):
        """Lowest-density root of p(rho) = p on the stable branch."""
        rho = p / (self.R * T) * 0.5
        step = 1.05
        prev = rho
        for _ in range(2000):
            r2 = prev * step
            pr = self.pressure(r2, T)
            if pr >= p:
                return brentq(lambda r: self.pressure(r, T) - p, prev, r2, xtol=1e-14 * r2, rtol=1e-13)
            if self.dpdrho(r2, T) <= 0:
                raise ValueError('no vapour root')
            prev = r2
        raise ValueError('no vapour root')

    def liquid_density(self, p, T, guess):
        rho = guess
        for _ in range(100):
            f = self.pressure(rho, T) - p
            d = self.dpdrho(rho, T)
            if d <= 0:
                rho *= 1.02
                continue
            step = f / d
            rho -= max(min(step, 0.1 * rho), -0.1 * rho)
            if abs(step) < 1e-11 * rho:
                return rho
        raise ValueError('liquid root did not converge')

    def saturation(self, T, guess=None):
        """Phase equilibrium of the reference equation: (p, rhoL, rhoV)."""
        if guess is None:
            if 'rhoL' in self.anc:
                rl = self.ancillary('rhoL', T)
                rv = self.ancillary('rhoV', T)
            else:
                raise ValueError('no ancillary')
        else:
            rl, rv = guess
        x = np.array([math.log(rl), math.log(rv)])

        def resid(x):
            rl, rv = math.exp(x[0]), math.exp(x[1])
            pl = self.pressure(rl, T)
            pv = self.pressure(rv, T)
            return np.array([(pl - pv) / (self.R * T * self.rhor),
                             self.gibbs_res(rl, T) - self.gibbs_res(rv, T)])
        for it in range(100):
            f = resid(x)
            Jm = np.zeros((2, 2))
            for j in range(2):
                dx = np.zeros(2)
                dx[j] = 1e-7
                Jm[:, j] = (resid(x + dx) - resid(x - dx)) / 2e-7
            step = np.linalg.solve(Jm, -f)
            m = np.max(np.abs(step))
            if m > 0.2:
                step *= 0.2 / m
            x = x + step
            if m < 1e-12:
                break
        else:
            raise ValueError('saturation did not converge at %g K' % T)
        rl, rv = math.exp(x[0]), math.exp(x[1])
        if abs(rl / rv - 1.0) < 1e-3:
            raise ValueError('trivial solution at %g K' % T)
        return self.pressure(rv, T), rl, rv


# ---------------------------------------------------------------- the family's equations
class MHModel:
    """The family's equations for one record (a dict of field name -> value)."""

    def __init__(self, rec, code):
        self.r = rec
        self.code = code

    def F(self, i, T):
        r = self.r
        E = math.exp(-r['k'] * T / r['Tc'])
        return r['A%d' % i] + r['B%d' % i] * T + r['C%d' % i] * E

    def w(self, v):
        return max(1e-5, min(1e12, v - self.r['b']))

    def pressure(self, v, T):
        r = self.r
        w = self.w(v)
        p = r['R'] * T / w
        for i in range(2, 6):
            p += self.F(i, T) / w ** i
        y = r['alpha'] * v
        if y != 0 and abs(y) <= 30:
            U = math.exp(y)
            p += self.F(6, T) / (U * (1 + r['cPrime'] * U))
        return p

    def dpdv(self, v, T):
        h = 1e-7 * v
        return (self.pressure(v + h, T) - self.pressure(v - h, T)) / (2 * h)

    def psat(self, T, dew=False):
        r = self.r
        if self.code <= 8 and not dew:
            L = r['VapA'] + r['VapB'] / T + r['VapC'] * math.log10(T) + r['VapD'] * T
            if r['VapF'] - T > 0:
                L += r['VapE'] * ((r['VapF'] - T) / T) * math.log10(r['VapF'] - T)
            return math.exp(2.302585093 * L)
        p = 'Dew' if dew else 'Vap'
        a = 1 - T / r['Tc']
        pw = a ** 1.5 if a > 0 else 0.0
        return math.exp(r[p + 'A'] / T + r[p + 'B'] + r[p + 'C'] * T + r[p + 'D'] * pw + r[p + 'E'] * T * T)

    def dpsat_dT(self, T):
        h = 1e-4 * T
        return (self.psat(T + h) - self.psat(T - h)) / (2 * h)

    def rho_liq(self, T):
        r = self.r
        a = max(1e-6, 1 - T / r['Tc'])
        t = a ** (1.0 / 3.0)
        return (r['LiqA'] + r['LiqB'] * t + r['LiqC'] * t * t + r['LiqD'] * a + r['LiqE'] * t ** 4
                + r['LiqF'] * a ** 0.5 + r['LiqG'] * a * a)

    def volume(self, p, T):
        """Vapour-branch root, bracketed from the ideal-gas volume downwards."""
        r = self.r
        vhi = r['R'] * T / p * 2.0
        vlo = vhi
        zc = r['Pc'] * r['vc'] / (r['R'] * r['Tc'])
        vmin = 0.9 * zc * r['R'] * T / p
        while self.pressure(vlo, T) < p:
            vlo *= 0.95
            if vlo < vmin:
                raise ValueError('no vapour root of the fit at %g R, %g psia' % (T, p))
        return brentq(lambda v: self.pressure(v, T) - p, vlo, vlo / 0.95 if vlo < vhi else vhi, xtol=1e-14)

    def family_volume(self, P, T):
        """Specific volume from (P, T) by the family's own Newton iteration
        (used to check that the fitted constants lead it to the vapour root)."""
        r = self.r
        vf = 1.0 / self.rho_liq(T)
        if P - self.psat(T) > 1e-5 and T < r['Tc']:
            return vf, True
        zc = r['Pc'] * r['vc'] / (r['R'] * r['Tc'])
        if P <= 0:
            P = 1.0
        for z0 in (1.0, 0.4):
            vstart = z0 * r['R'] * T / P
            tol = 2e-5 * P if P > 1 else 1e-5 * vstart
            v = vstart
            steps = 0
            while True:
                steps += 1
                res = self.pressure(v, T) - P
                d = self.dpdv(v, T)
                step = res / d
                vnew = v - step
                while vnew < 1e-6 and v > 0 and step > 1e-10:
                    step /= 2
                    vnew = v - step
                Z = P * vnew / (r['R'] * T)
                if Z < 0.9 * zc:
                    vnew = zc * r['R'] * T / P
                restart = (abs(res) < tol and d > 0) or Z < 0.05
                v = 0.9 * vstart if restart else vnew
                if (abs(res) < tol and not restart) or steps > 50:
                    break
            if steps <= 50:
                return vnew, True
        return r['vc'] * (r['Pc'] / P) * (T / r['Tc']), False

    def enthalpy(self, T, v, P):
        r = self.r
        w = self.w(v)
        E = math.exp(-r['k'] * T / r['Tc'])
        return (r['CvA'] * T + r['CvB'] * T ** 2 / 2 + r['CvC'] * T ** 3 / 3 + r['CvD'] * T ** 4 / 4 - r['CvF'] / T
                + J_FAMILY * P * v
                + J_FAMILY * (r['A2'] / w + r['A3'] / (2 * w * w) + r['A4'] / (3 * w ** 3) + r['A5'] / (4 * w ** 4))
                + J_FAMILY * E * (1 + r['k'] * T / r['Tc'])
                * (r['C2'] / w + r['C3'] / (2 * w * w) + r['C4'] / (3 * w ** 3) + r['C5'] / (4 * w ** 4))
                + r['X'])

    def entropy(self, v, T):
        r = self.r
        w = self.w(v)
        E = math.exp(-r['k'] * T / r['Tc'])
        return (r['CvA'] * math.log(T) + r['CvB'] * T + r['CvC'] * T ** 2 / 2 + r['CvD'] * T ** 3 / 3
                - r['CvF'] / (2 * T * T) + J_FAMILY * r['R'] * math.log(w)
                - J_FAMILY * (r['B2'] / w + r['B3'] / (2 * w * w) + r['B4'] / (3 * w ** 3) + r['B5'] / (4 * w ** 4))
                + J_FAMILY * E * (r['k'] / r['Tc'])
                * (r['C2'] / w + r['C3'] / (2 * w * w) + r['C4'] / (3 * w ** 3) + r['C5'] / (4 * w ** 4))
                + r['Y'])

    def hfg(self, P, vf, vg, T):
        r = self.r
        if round(r['BlendFlag']) > 0.001 and abs(T - r['Tc']) > 1:
            l = (1 - T / r['Tc']) ** (1.0 / 3.0) - r['HfgShift']
            h = r['HfgA'] + r['HfgB'] * l + r['HfgC'] * l * l + r['HfgD'] * l ** 3 + r['HfgE'] * l ** 4
            return max(h, 0.0)
        return J_FAMILY * T * (vg - vf) * self.dpsat_dT(T)

    def sat_liquid_hs(self, T):
        """h and s of the saturated (bubble) liquid as the family computes them."""
        P = self.psat(T)
        vg = self.volume(P, T)
        vf = 1.0 / self.rho_liq(T)
        hfg = self.hfg(P, vf, vg, T)
        return self.enthalpy(T, vg, P) - hfg, self.entropy(vg, T) - hfg / T


# ---------------------------------------------------------------- code table
# code: (name, reference file, Tc R, Pc psia, vc ft3/lbm, Ttriple R, BlendFlag, k, alpha)
CODES = {
    2: ('R12', 'R12', 693.3, 596.9, 0.0287, 208.98, 0, 5.475, 0),
    3: ('R13', 'R13', 543.62, 561.3, 0.02772, 165.6, 0, 4.0, 625),
    4: ('R14', 'R14', 409.5, 543.16, 0.0256, 161.172, 0, 4.0, 661.199997),
    5: ('R22', 'R22', 664.5, 721.91, 0.030525, 208.314, 0, 4.2, 548.2),
    6: ('R114', 'R114', 753.97, 477.2, 0.027531, 322.2, 0, 3.0, 0),
    9: ('R134a', 'R134a', 673.65, 589.8, 0.03127346, 305.73, 0, 5.475, 0),
    10: ('Ammonia', 'Ammonia', 729.77, 1640.0, 0.06816, 351.9, 0, 5.475, 0),
    11: ('R123', 'R123', 822.29, 531.1, 0.0291244, 298.8, 0, 5.475, 0),
    12: ('Nitrogen', 'Nitrogen', 227.16, 492.35, 0.05128, 113.6718, 0, 5.475, 0),
    13: ('CarbonDioxide', 'CarbonDioxide', 547.5, 1069.4, 0.03454, 389.862, 0, 5.475, 0),
    14: ('Oxygen', 'Oxygen', 278.246, 731.644, 0.0367259, 97.8498, 0, 5.475, 0),
    15: ('Propane_MH', 'n-Propane', 665.67, 614.41845, 0.08109, 153.864, 0, 5.475, 0),
    16: ('Helium', 'Helium', 9.363, 32.9908, 0.22983, 3.91824, 0, 5.475, 0),
    17: ('Methane', 'Methane', 342.97, 666.4, 0.09877, 163.2492, 0, 5.475, 0),
    18: ('Butane', 'n-Butane', 765.3, 550.6, 0.07064, 242.766, 0, 5.475, 0),
    19: ('R32', 'R32', 632.808, 849.618, 0.037259031, 245.412, 0, 5.475, 0),
    20: ('R141b', 'R141b', 859.23, 616.4115, 0.034597, 305.73, 0, 5.475, 0),
    21: ('R407C', 'R407C', 647.9, 667.0, 0.03124, -999, 7, 5.5, 0),
    22: ('R410A', 'R410A', 621.5, 714.5, 0.03276, -999, 7, 5.75, 0),
    23: ('R404A', 'R404A', 621.54, 541.888, 0.03279, -999, 7, 5.475, 0),
    24: ('R507A', 'R507A', 619.0, 538.8, 0.03253, -999, 0, 5.475, 0),
}
NO_SOURCE = {7: 'R500', 8: 'R502', 25: 'R508B', 26: 'R423A'}

# Coefficients printed with the family's description; they are kept as given.
FIXED = {
    9: {'VapA': -6036.23, 'VapB': 16.4299, 'VapC': -0.00161558, 'VapD': 2.78366, 'VapE': 0.0, 'VapF': 0.0},
    21: {'VapA': -5924.211, 'VapB': 24.9465, 'VapC': -0.02405969, 'VapD': -2.419494, 'VapE': 1.500775e-05,
         'VapF': 0.0,
         'DewA': -9518.471, 'DewB': 52.21183, 'DewC': -0.08230649, 'DewD': -8.701678, 'DewE': 5.310082e-05,
         'DewF': 0.0,
         'HfgForm': 1.0, 'HfgShift': 0.0, 'HfgA': -2.892717, 'HfgB': 82.55277, 'HfgC': 189.4586,
         'HfgD': -130.8601, 'HfgE': 0.0},
}

FIELDS = (['MolarMassOrTag', 'LiqA', 'LiqB', 'LiqC', 'LiqD', 'LiqE', 'LiqF', 'LiqG',
           'VapA', 'VapB', 'VapC', 'VapD', 'VapE', 'VapF', 'R', 'b',
           'A2', 'B2', 'C2', 'A3', 'B3', 'C3', 'A4', 'B4', 'C4', 'A5', 'B5', 'C5', 'A6', 'B6', 'C6',
           'k', 'alpha', 'cPrime', 'CvA', 'CvB', 'CvC', 'CvD', 'CvF', 'X', 'Y', 'Pc', 'Tc', 'vc', 'Ttriple',
           'BlendFlag', '', '', 'DewA', 'DewB', 'DewC', 'DewD', 'DewE', 'DewF', '', 'HfgForm', 'HfgShift',
           'HfgA', 'HfgB', 'HfgC', 'HfgD', 'HfgE', '', '', '', ''])
assert len(FIELDS) == 66


def fmt(x):
    s = '%.10g' % x
    return '0' if s in ('0', '-0') else s


def rounded(rec):
    """The record as the data file stores it (10 significant digits)."""
    return {k: float(fmt(v)) for k, v in rec.items()}


# ---------------------------------------------------------------- least squares
def constrained_lstsq(A, y, C=None, d=None):
    """min |A x - y| subject to C x = d, with column scaling."""
    s = np.sqrt(np.sum(A * A, axis=0))
    s[s == 0] = 1.0
    As = A / s
    if C is None or len(C) == 0:
        x, *_ = np.linalg.lstsq(As, y, rcond=None)
        return x / s
    Cs = np.atleast_2d(C) / s
    x0, *_ = np.linalg.lstsq(Cs, np.atleast_1d(d), rcond=None)
    N = null_space(Cs)
    z, *_ = np.linalg.lstsq(As @ N, y - As @ x0, rcond=None)
    return (x0 + N @ z) / s


# ---------------------------------------------------------------- reference data
class FluidData:
    """Reference states of one fluid in the family's English units."""

    def __init__(self, code, eos_dir):
        (self.name, self.file, self.Tc, self.Pc, self.vc, self.Ttriple, self.blend,
         self.k, self.alpha) = CODES[code]
        self.code = code
        self.path = os.path.join(eos_dir, self.file + '.json')
        self.eos = ReferenceEos(self.path)
        e = self.eos
        self.R = e.R / PSI * LBFT3 / 1.8               # psia ft^3/lbm-R
        # temperature range of the saturation data (K)
        lo = e.Ttriple
        if self.Ttriple > 0:
            lo = max(lo, r_to_k(self.Ttriple))
        if e.pseudo_pure:
            lo = max(lo, e.anc_range('pL')[0])
            hi = min(e.anc_range('pL')[1], e.anc_range('pV')[1])
        else:
            hi = e.Tr
        hi = min(hi, r_to_k(self.Tc))
        self.TlowK = lo
        self.ThighK = hi
        self.TcRefK = e.Tr
        self.rhocRef = e.rhor

    def sat_state(self, TK, guess=None):
        """(bubble p, dew p, liquid density, vapour density) in SI."""
        e = self.eos
        if e.pseudo_pure:
            pl = e.ancillary('pL', TK)
            pv = e.ancillary('pV', TK)
            rl = e.liquid_density(pl, TK, e.ancillary('rhoL', TK))
            rv = e.vapour_density(pv, TK)
            return pl, pv, rl, rv
        p, rl, rv = e.saturation(TK, guess)
        return p, p, rl, rv

    def sat_curve(self, TKs):
        """Saturation states on a temperature grid, marching from 0.8 Tc."""
        TKs = np.asarray(TKs, dtype=float)
        out = [None] * len(TKs)
        mid = int(np.argmin(np.abs(TKs - 0.8 * self.TcRefK)))
        order = [list(range(mid, len(TKs))), list(range(mid - 1, -1, -1))]
        for seq in order:
            guess = None
            for i in seq:
                try:
                    st = self.sat_state(TKs[i], guess)
                except (ValueError, np.linalg.LinAlgError):
                    try:
                        st = self.sat_state(TKs[i], None)
                    except (ValueError, np.linalg.LinAlgError):
                        st = None
                out[i] = st
                if st is not None:
                    guess = (st[2], st[3])
        return out


# ---------------------------------------------------------------- the fits
LN10 = 2.302585093


def vap_basis(form, T, Tc, F=0.0):
    T = np.asarray(T, dtype=float)
    if form == 'ln':
        a = np.clip(1 - T / Tc, 0, None)
        return np.column_stack([1 / T, np.ones_like(T), T, a ** 1.5, T * T])
    cols = [np.ones_like(T), 1 / T, np.log10(T), T]
    if F > 0:
        g = np.where(F - T > 0, (F - np.minimum(T, F - 1e-9)) / T * np.log10(np.maximum(F - T, 1e-9)), 0.0)
        cols.append(g)
    return LN10 * np.column_stack(cols)


def minimax_lstsq(A, y, C=None, d=None, iters=150):
    """Smallest largest residual, by Lawson's iteratively reweighted least squares."""
    u = np.full(len(y), 1.0 / len(y))
    best = None
    for _ in range(iters):
        sw = np.sqrt(u)
        x = constrained_lstsq(A * sw[:, None], y * sw, C, d)
        e = A @ x - y
        m = np.max(np.abs(e))
        if best is None or m < best[0]:
            best = (m, x)
        u = np.maximum(u * np.abs(e), 1e-300)
        u /= u.sum()
    return best[1]


VAP_TARGET = 0.009      # largest relative error aimed at on the saturation pressure


def fit_vapour_pressure(form, T, P, Tc, Pc, prefix):
    """Minimax fit of ln P; the critical point (Tc, Pc) of the code table is
    one more point of the fit (a hard P(Tc) = Pc would carry the difference
    between the table's and the reference equation's critical pressure
    into the whole curve).

    The whole range is used when the form reaches VAP_TARGET on it; otherwise
    the lower end is raised in steps of 1 % of Tc until it does (the form
    cannot follow the curve down to the triple point of every fluid).
    Returns (fields, lowest temperature of the fitted range).
    """
    lnP = np.log(P)
    Fs = [0.0] if form == 'ln' else [0.0] + [Tc * f for f in (1.002, 1.005, 1.01, 1.02, 1.03, 1.05, 1.08, 1.12)]
    lo = T[0]
    while True:
        keep = T >= lo - 1e-9
        Tk = np.append(T[keep], Tc)
        yk = np.append(lnP[keep], math.log(Pc))
        best = None
        for F in Fs:
            A = vap_basis(form, T, Tc, F)
            Ak = vap_basis(form, Tk, Tc, F)
            x = minimax_lstsq(Ak, yk)
            err = np.max(np.abs(np.exp(Ak @ x - yk) - 1))
            if best is None or err < best[0]:
                best = (err, F, x)
        if best[0] <= VAP_TARGET or lo > 0.6 * Tc:
            break
        lo += 0.01 * Tc
    err, F, x = best
    names = [prefix + c for c in 'ABCDEF']
    if form == 'ln':
        vals = list(x) + [0.0]
    else:
        vals = list(x[:4]) + ([x[4], F] if F > 0 else [0.0, 0.0])
    return dict(zip(names, vals)), float(T[keep][0])


def liquid_basis(T, Tc):
    a = np.maximum(1e-6, 1 - np.asarray(T, dtype=float) / Tc)
    t = a ** (1.0 / 3.0)
    return np.column_stack([t, t * t, a, t ** 4, a ** 0.5, a * a])


def fit_liquid_density(T, rho, Tc, vc):
    """The four terms of the published record (t, t^2, a, t^4) when they reach
    0.3 %; all six otherwise (their coefficients grow large and cancel)."""
    A = liquid_basis(T, Tc) / rho[:, None]
    y = (rho - 1.0 / vc) / rho
    x = np.zeros(6)
    x[:4] = constrained_lstsq(A[:, :4], y)
    if np.max(np.abs(A @ x - y)) > 0.003:
        x = constrained_lstsq(A, y)
    return dict(zip(['LiqA', 'LiqB', 'LiqC', 'LiqD', 'LiqE', 'LiqF', 'LiqG'], [1.0 / vc] + list(x)))


def cv_basis(T):
    T = np.asarray(T, dtype=float)
    return np.column_stack([np.ones_like(T), T, T * T, T ** 3, 1 / T ** 2])


def mh_basis(v, T, b, k, Tc, alpha, deriv=0):
    """Columns of P (or its v-derivatives) per coefficient A2,B2,C2,...,A5,B5,C5[,A6,B6]."""
    v = np.asarray(v, dtype=float)
    T = np.asarray(T, dtype=float)
    w = v - b
    E = np.exp(-k * T / Tc)
    cols = []
    for i in range(2, 6):
        if deriv == 0:
            g = w ** -i
        elif deriv == 1:
            g = -i * w ** (-i - 1)
        elif deriv == 2:
            g = i * (i + 1) * w ** (-i - 2)
        else:
            g = -i * (i + 1) * (i + 2) * w ** (-i - 3)
        cols += [g, T * g, E * g]
    if alpha != 0:
        g = np.exp(-alpha * v) * (-alpha) ** deriv
        cols += [g, T * g]
    return np.column_stack(cols)


def mh_hres_basis(v, T, b, k, Tc, alpha):
    """Columns of the family's residual enthalpy h(T, v) - h_ideal(T) (Btu/lbm) per constant,
    and its part that depends on no constant: with cPrime = 0 the enthalpy is
    J P v + J sum (A_i + C_i E (1 + k T/Tc)) / ((i-1) w^(i-1)) plus the ideal part."""
    v = np.asarray(v, dtype=float)
    T = np.asarray(T, dtype=float)
    w = v - b
    E = np.exp(-k * T / Tc)
    cols = []
    for i in range(2, 6):
        g = v / w ** i
        q = 1.0 / ((i - 1) * w ** (i - 1))
        cols += [g + q, T * g, E * g + E * (1 + k * T / Tc) * q]
    if alpha != 0:
        g = v * np.exp(-alpha * v)
        cols += [g, T * g]
    return J_FAMILY * np.column_stack(cols)


def mh_hres_const(v, T, b, R):
    w = np.asarray(v, dtype=float) - b
    return J_FAMILY * R * np.asarray(T, dtype=float) * b / w


def mh_ideal(v, T, b, R, deriv=0):
    w = np.asarray(v, dtype=float) - b
    T = np.asarray(T, dtype=float)
    if deriv == 0:
        return R * T / w
    if deriv == 1:
        return -R * T / w ** 2
    return 2 * R * T / w ** 3


NEAR_DT = 0.03      # near-critical zone: |T/Tc - 1| below this ...
NEAR_RHO = 0.7      # ... and density above this fraction of the critical density


def near_critical(fd, T, v):
    """States where the code table's critical point, which the equation must
    pass through, and the reference equation's own critical point disagree by
    more than the fit tolerance; they are left out of the fit and reported
    on their own."""
    rho = LBFT3 / np.asarray(v) / fd.rhocRef
    return (np.abs(np.asarray(T) / fd.Tc - 1) < NEAR_DT) & (rho > NEAR_RHO)


USE_ENTHALPY = True
VAP_BOUND = 0.005    # the vapour error the second stage of the fit may use up to


DENSE_ACCEPT = 0.10     # dense-fluid pressure error and ...
H_ACCEPT = 0.01         # ... residual-enthalpy error (share of the enthalpy of vaporisation at
                        # 0.7 Tc) that count as equally good in the second stage


def fit_mh_constants(fd, v, T, P, dense, href=None, hscale=1.0):
    """Best b and the linear constants; returns (fields, b, rel errors, monotonic flag).

    For a given b two linear programmes are solved, both with the three critical-point
    conditions, d3P/dv3 <= 0 at the critical point (a true inflection, not a rising stretch),
    and dP/dv < 0 on the fitted vapour states, on the critical isotherm away from vc and on
    supercritical isotherms from 1.003 Tc to 1.6 Tc between 0.4 vc and 5 vc (so that the family's volume iteration meets one root):
    first the largest relative pressure error on the vapour states is minimised (Ev); then
    the largest scaled error on the dense supercritical states (flag dense) and on the
    residual enthalpy of the vapour states (href, when given) is minimised while the
    vapour error stays within max(1.5 Ev, VAP_BOUND), at most 0.8 %.  b is the grid value with the smallest dense
    error among those whose Ev is below 0.9 %, refined by a golden-section search.
    """
    Tc, Pc, vc, k, alpha, R = fd.Tc, fd.Pc, fd.vc, fd.k, fd.alpha, fd.R
    keep = ~near_critical(fd, T, v)
    v, T, P, dense = v[keep], T[keep], P[keep], dense[keep]
    if href is not None:
        href = href[keep]
    sub = T < Tc
    Tm, vm = np.meshgrid(np.r_[1.003, 1.006, np.linspace(1.01, 1.6, 15)] * Tc, np.geomspace(0.4, 5.0, 25) * vc)
    vcrit = np.r_[np.geomspace(0.4, 0.9, 8), np.geomspace(1.1, 5.0, 12)] * vc    # the critical isotherm
    mono_T = np.concatenate([Tm.ravel(), np.full(len(vcrit), Tc), T[sub]])
    mono_v = np.concatenate([vm.ravel(), vcrit, v[sub]])
    mono_strict = np.concatenate([np.ones(Tm.size), np.zeros(len(vcrit)), np.ones(sub.sum())])

    def solve(b, margin, Ev=None):
        A = mh_basis(v, T, b, k, Tc, alpha) / P[:, None]
        y = (P - mh_ideal(v, T, b, R)) / P
        C = np.vstack([mh_basis([vc], [Tc], b, k, Tc, alpha, d) for d in (0, 1, 2)])
        d = np.array([Pc - mh_ideal(vc, Tc, b, R, 0), -mh_ideal(vc, Tc, b, R, 1), -mh_ideal(vc, Tc, b, R, 2)])
        n = A.shape[1]
        sc = np.sqrt(np.sum(A * A, axis=0))
        sc[sc == 0] = 1.0
        As = A / sc
        rows, rhs = [], []
        if margin is not None:
            # dP/dv = ideal' + G x <= -margin |ideal'|
            ok = mono_v > 1.1 * b
            G = mh_basis(mono_v[ok], mono_T[ok], b, k, Tc, alpha, 1)
            g0 = mh_ideal(mono_v[ok], mono_T[ok], b, R, 1)
            # on the critical isotherm the slope is only kept from rising (it is small near vc)
            h = -g0 * (1.0 - margin * mono_strict[ok])
            G3 = mh_basis([vc], [Tc], b, k, Tc, alpha, 3)
            h3 = np.array([6.0 * R * Tc / (vc - b) ** 4])
            G = np.vstack([G, G3])
            h = np.concatenate([h, h3])
            nrm = np.sqrt(np.sum((G / sc) ** 2, axis=1))
            rows.append(np.hstack([G / sc / nrm[:, None], np.zeros((len(G), 1))]))
            rhs.append(h / nrm)
        vap = ~dense
        if Ev is None:
            sel, fixed_rows = vap, None
            Ao, yo = As[sel], y[sel]
        else:
            sel, fixed_rows = dense, vap
            Ao, yo = As[sel] / DENSE_ACCEPT, y[sel] / DENSE_ACCEPT
            if href is not None:
                H = mh_hres_basis(v[vap], T[vap], b, k, Tc, alpha) / sc / (H_ACCEPT * hscale)
                hy = (href[vap] - mh_hres_const(v[vap], T[vap], b, R)) / (H_ACCEPT * hscale)
                Ao, yo = np.vstack([Ao, H]), np.concatenate([yo, hy])
        rows.append(np.hstack([Ao, -np.ones((len(yo), 1))]))
        rhs.append(yo)
        rows.append(np.hstack([-Ao, -np.ones((len(yo), 1))]))
        rhs.append(-yo)
        if fixed_rows is not None:
            rows.append(np.hstack([As[fixed_rows], np.zeros((fixed_rows.sum(), 1))]))
            rhs.append(y[fixed_rows] + Ev)
            rows.append(np.hstack([-As[fixed_rows], np.zeros((fixed_rows.sum(), 1))]))
            rhs.append(-y[fixed_rows] + Ev)
        # the equality conditions are eliminated: x = x0 + N z
        Cs = C / sc
        x0, *_ = np.linalg.lstsq(Cs, d, rcond=None)
        N = null_space(Cs)
        Aub = np.vstack(rows)
        bub = np.concatenate(rhs) - Aub[:, :n] @ x0
        Aub = np.hstack([Aub[:, :n] @ N, Aub[:, n:]])
        rn = np.sqrt(np.sum(Aub * Aub, axis=1))
        rn[rn == 0] = 1.0
        res = linprog(np.r_[np.zeros(N.shape[1]), 1.0], A_ub=Aub / rn[:, None], b_ub=bub / rn,
                      bounds=[(None, None)] * N.shape[1] + [(0, None)], method='highs')
        if res.status != 0:
            return None, None
        x = (x0 + N @ res.x[:-1]) / sc
        return x, A @ x - y

    def evaluate(b, margin):
        """(vapour error, dense error, x) at b."""
        x, err = solve(b, margin)
        if x is None:
            return np.inf, np.inf, None
        ev = np.max(np.abs(err[~dense]))
        if not dense.any() or ev > 0.009:
            return ev, (np.max(np.abs(err[dense])) if dense.any() else 0.0), x
        x2, err2 = solve(b, margin, max(ev * 1.0001, min(max(ev * 1.5, VAP_BOUND), 0.008)))
        if x2 is None:
            return ev, np.max(np.abs(err[dense])), x
        return np.max(np.abs(err2[~dense])), np.max(np.abs(err2[dense])), x2

    def key(r):
        ev, ed, _ = r
        return (0, ed) if ev <= 0.009 else (1, ev)

    for margin in (0.002, 0.0, None):
        grid = np.linspace(0.0, 0.6, 16) * vc
        results = [evaluate(b, margin) for b in grid]
        j = min(range(len(grid)), key=lambda i: key(results[i]))
        if np.isfinite(results[j][0]):
            break
    # golden-section refinement around the best grid point; the co-volume stays >= 0, as in
    # every published record of the family
    step = grid[1] - grid[0]
    lo, hi = max(0.0, grid[j] - step), grid[j] + step
    gr = (math.sqrt(5) - 1) / 2
    m1, m2 = hi - gr * (hi - lo), lo + gr * (hi - lo)
    r1, r2 = evaluate(m1, margin), evaluate(m2, margin)
    for _ in range(12):
        if key(r1) < key(r2):
            hi, m2, r2 = m2, m1, r1
            m1 = hi - gr * (hi - lo)
            r1 = evaluate(m1, margin)
        else:
            lo, m1, r1 = m1, m2, r2
            m2 = lo + gr * (hi - lo)
            r2 = evaluate(m2, margin)
    b, rb = (m1, r1) if key(r1) < key(r2) else (m2, r2)
    if key(results[j]) <= key(rb):
        b, rb = grid[j], results[j]
    x = rb[2]
    if b < 1e-6 * vc and b != 0.0:
        b = 0.0
        x = evaluate(b, margin)[2]
    A = mh_basis(v, T, b, k, Tc, alpha) / P[:, None]
    err = A @ x - (P - mh_ideal(v, T, b, R)) / P
    names = ['A2', 'B2', 'C2', 'A3', 'B3', 'C3', 'A4', 'B4', 'C4', 'A5', 'B5', 'C5']
    if alpha != 0:
        names += ['A6', 'B6']
    rec = dict(zip(names, x))
    rec.setdefault('A6', 0.0)
    rec.setdefault('B6', 0.0)
    rec['C6'] = 0.0
    rec['b'] = b
    return rec, b, err, margin is not None


def pvt_grid(fd, nT_sub, nT_sup, fracs, sat_cache):
    """Vapour and supercritical-gas states: arrays T (R), v (ft3/lbm), P (psia)."""
    e = fd.eos
    TcK = min(fd.TcRefK, r_to_k(fd.Tc))
    Tsub = np.linspace(fd.TlowK, 0.995 * TcK, nT_sub)
    Thigh = min(1.6 * TcK, e.Tmax)
    Tsup = np.linspace(max(fd.TcRefK, r_to_k(fd.Tc)) * 1.005, Thigh, nT_sup)
    pts = []
    sats = fd.sat_curve(Tsub)
    for TK, st in zip(Tsub, sats):
        if st is None:
            continue
        rv = st[3]
        for f in fracs:
            rho = rv * f
            pts.append((TK, rho, e.pressure(rho, TK)))
    for TK in Tsup:
        for f in fracs:
            rho = fd.rhocRef * f
            pts.append((TK, rho, e.pressure(rho, TK)))
    a = np.array(pts)
    return k_to_r(a[:, 0]), LBFT3 / a[:, 1], a[:, 2] / PSI


FIT_FRACS = [1.0, 0.93, 0.85, 0.75, 0.62, 0.5, 0.38, 0.27, 0.18, 0.1, 0.05, 0.02, 0.005]
# The dense supercritical fluid (above the critical density, T >= 1.05 Tc) is outside the vapour
# region the family is meant for, but the volume iteration reaches it for every pressure above Pc:
# its largest error is minimised once the vapour states are within VAP_BOUND, so that the
# isotherms stay sane there.
DENSE_FRACS = [1.15, 1.3, 1.5, 1.75, 2.0]


def dense_grid(fd, nT):
    e = fd.eos
    Tlo = 1.05 * max(fd.TcRefK, r_to_k(fd.Tc))
    Thigh = min(1.6 * min(fd.TcRefK, r_to_k(fd.Tc)), e.Tmax)
    pts = []
    for TK in np.linspace(Tlo, max(Thigh, Tlo), nT):
        for f in DENSE_FRACS:
            rho = fd.rhocRef * f
            pts.append((TK, rho, e.pressure(rho, TK)))
    a = np.array(pts)
    return k_to_r(a[:, 0]), LBFT3 / a[:, 1], a[:, 2] / PSI
CHECK_FRACS = [1.0, 0.97, 0.9, 0.8, 0.7, 0.56, 0.44, 0.33, 0.22, 0.14, 0.075, 0.035, 0.01, 0.002]


def relerr_max(model_vals, ref_vals, xs):
    e = np.asarray(model_vals) / np.asarray(ref_vals) - 1.0
    i = int(np.argmax(np.abs(e)))
    return abs(e[i]), xs[i]


def fit_fluid(code, eos_dir, log):
    fd = FluidData(code, eos_dir)
    e = fd.eos
    form = 'log10' if code <= 8 else 'ln'
    fixed = FIXED.get(code, {})
    rep = {'name': fd.name, 'code': code, 'key': e.key, 'file': fd.file, 'notes': []}

    # saturation data
    TK = np.linspace(fd.TlowK, fd.ThighK * 0.998, 70)
    sats = fd.sat_curve(TK)
    ok = [i for i, s in enumerate(sats) if s is not None]
    TK = TK[ok]
    S = np.array([sats[i] for i in ok])
    TR = k_to_r(TK)
    Pb, Pd = S[:, 0] / PSI, S[:, 1] / PSI
    rhoL, rhoV = S[:, 2] / LBFT3, S[:, 3] / LBFT3
    rep['sat_range'] = (TR[0], TR[-1], len(TR))

    rec = {f: 0.0 for f in FIELDS if f}
    rec.update(Tc=fd.Tc, Pc=fd.Pc, vc=fd.vc, Ttriple=fd.Ttriple, BlendFlag=fd.blend, k=fd.k,
               alpha=fd.alpha, R=fd.R, cPrime=0.0)
    if fd.blend == 7:
        rec['MolarMassOrTag'] = 400.0
    # vapour pressure (bubble line), dew line
    if 'VapA' in fixed:
        rec.update({k: v for k, v in fixed.items() if k.startswith('Vap')})
        rep['notes'].append('vapour-pressure row kept as published')
    else:
        fields, rep['vap_lo'] = fit_vapour_pressure(form, TR, Pb, fd.Tc, fd.Pc, 'Vap')
        rec.update(fields)
    if fd.blend == 7:
        if 'DewA' in fixed:
            rec.update({k: v for k, v in fixed.items() if k.startswith('Dew')})
            rep['notes'].append('dew-line row kept as published')
        else:
            fields, rep['dew_lo'] = fit_vapour_pressure('ln', TR, Pd, fd.Tc, fd.Pc, 'Dew')
            rec.update(fields)
    # saturated-liquid density
    rec.update(fit_liquid_density(TR, rhoL, fd.Tc, fd.vc))
    # Martin-Hou constants
    Tf, vf, Pf = pvt_grid(fd, 26, 14, FIT_FRACS, None)
    Td, vd, Pd_ = dense_grid(fd, 10)
    isdense = np.concatenate([np.zeros(len(Pf), bool), np.ones(len(Pd_), bool)])
    Tf, vf, Pf = np.concatenate([Tf, Td]), np.concatenate([vf, vd]), np.concatenate([Pf, Pd_])
    # residual enthalpy of the reference on the vapour states, and its scale (the enthalpy of
    # vaporisation at about 0.7 Tc)
    href = np.array([e.h_res(LBFT3 / vv, r_to_k(tt)) for vv, tt in zip(vf, Tf)]) / BTU_LB
    j7 = int(np.argmin(np.abs(TR - 0.7 * fd.Tc)))
    hscale = (e.h_res(rhoV[j7] * LBFT3, TK[j7]) - e.h_res(rhoL[j7] * LBFT3, TK[j7])) / BTU_LB
    mh, b, err, mono = fit_mh_constants(fd, vf, Tf, Pf, isdense, href if USE_ENTHALPY else None, hscale)
    if not mono:
        rep['notes'].append('the fit could not keep every checked isotherm falling')
    rec.update(mh)
    log('  %s: b = %.6g ft3/lbm, fit max %.3f %%, rms %.3f %% on %d states'
        % (fd.name, b, 100 * np.max(np.abs(err)), 100 * np.sqrt(np.mean(err ** 2)), len(Pf)))
    rep['pvt_fit'] = (len(Pf), np.max(np.abs(err)))
    # ideal-gas Cv
    Tcv_K = np.linspace(fd.TlowK, min(e.Tmax, 2.0 * fd.TcRefK), 80)
    cv = np.array([e.cv0_over_R(t) for t in Tcv_K]) * e.R / BTU_LBR
    Tcv = k_to_r(Tcv_K)
    A = cv_basis(Tcv) / cv[:, None]
    x = constrained_lstsq(A, np.ones_like(cv))
    rec.update(dict(zip(['CvA', 'CvB', 'CvC', 'CvD', 'CvF'], x)))
    rep['cv_range'] = (Tcv[0], Tcv[-1])
    # vaporisation correlation of the blends
    if fd.blend == 7:
        hfg = np.array([e.h_res(rv * LBFT3, t) - e.h_res(rl * LBFT3, t) for t, rv, rl in zip(TK, rhoV, rhoL)]) / BTU_LB
        keep = TR < fd.Tc - 1.0
        if 'HfgA' in fixed:
            rec.update({k: v for k, v in fixed.items() if k.startswith('Hfg')})
        else:
            l = (1 - TR[keep] / fd.Tc) ** (1.0 / 3.0)
            A = np.column_stack([np.ones_like(l), l, l * l, l ** 3, l ** 4])
            x = constrained_lstsq(A, hfg[keep])
            rec.update(dict(zip(['HfgA', 'HfgB', 'HfgC', 'HfgD', 'HfgE'], x)))
            rec.update(HfgForm=1.0, HfgShift=0.0)
        rep['hfg_ref'] = (TR[keep], hfg[keep])

    # ---- validation with the record as stored (rounded)
    rec = rounded(rec)
    m = MHModel(rec, code)
    def valid_from(errs):
        # a published row: the lowest temperature above which every error is within 1 %, when
        # that leaves most of the range; else the whole range (and its largest error is reported)
        bad = np.nonzero(np.abs(errs) > 0.01)[0]
        if len(bad) == 0 or bad[-1] + 1 >= len(TR):
            return TR[0]
        lo = TR[bad[-1] + 1]
        return lo if lo < TR[0] + 0.5 * (TR[-1] - TR[0]) else TR[0]
    ev = np.array([m.psat(t) for t in TR]) / Pb - 1
    lo = rep.get('vap_lo', valid_from(ev))
    k = TR >= lo - 1e-9
    rep['psat_full'] = relerr_max(1 + ev, np.ones_like(ev), TR)
    rep['psat_err'] = relerr_max(1 + ev[k], np.ones_like(ev[k]), TR[k])
    rep['psat_lo'] = lo
    if fd.blend == 7:
        ev = np.array([m.psat(t, dew=True) for t in TR]) / Pd - 1
        lo = rep.get('dew_lo', valid_from(ev))
        k = TR >= lo - 1e-9
        rep['pdew_full'] = relerr_max(1 + ev, np.ones_like(ev), TR)
        rep['pdew_err'] = relerr_max(1 + ev[k], np.ones_like(ev[k]), TR[k])
        rep['pdew_lo'] = lo
    rep['rhol_err'] = relerr_max([m.rho_liq(t) for t in TR], rhoL, TR)
    rep['cv_err'] = relerr_max([rec['CvA'] + rec['CvB'] * t + rec['CvC'] * t * t + rec['CvD'] * t ** 3
                                + rec['CvF'] / t ** 2 for t in Tcv], cv, Tcv)
    Tc_, vc_, Pc_ = pvt_grid(fd, 41, 21, CHECK_FRACS, None)
    Pm = np.array([m.pressure(v, t) for v, t in zip(vc_, Tc_)])
    ev = Pm / Pc_ - 1
    near = near_critical(fd, Tc_, vc_)
    i = int(np.argmax(np.abs(np.where(near, 0, ev))))
    rep['pvt_err'] = (abs(ev[i]), Tc_[i], vc_[i], int(np.sum(~near)))
    i = int(np.argmax(np.abs(np.where(near, ev, 0))))
    rep['pvt_near'] = (abs(ev[i]), Tc_[i], vc_[i], int(np.sum(near)))
    # the table's critical point seen by the reference equation
    rep['crit_ref'] = e.pressure(LBFT3 / fd.vc, r_to_k(fd.Tc)) / PSI / fd.Pc - 1
    slopes = np.array([m.dpdv(v, t) for v, t in zip(vc_, Tc_)])
    rep['pvt_nonmonotonic'] = int(np.sum(slopes >= 0))
    Td, vd, Pd_ = dense_grid(fd, 13)
    ed = np.array([m.pressure(v, t) for v, t in zip(vd, Td)]) / Pd_ - 1
    i = int(np.argmax(np.abs(ed)))
    rep['dense_err'] = (abs(ed[i]), Td[i], vd[i], len(ed))
    rising = 0
    for t in np.linspace(1.0, 1.6, 25) * fd.Tc:
        for v in np.linspace(0.4, 3.0, 60) * fd.vc:
            rising += m.dpdv(v, t) > 1e-6 * m.r['R'] * t / v ** 2
    rep['rising'] = int(rising)
    # the family's volume iteration on the same states (superheated side of
    # the fitted saturation line only: above it the family takes a liquid)
    worst = (0.0, 0.0, 0.0)
    failed = 0
    for v, t, p, nr in zip(vc_, Tc_, Pc_, near):
        if nr or (t < fd.Tc and p >= m.psat(t)):
            continue
        vv, conv = m.family_volume(p, t)
        failed += 0 if conv else 1
        ee = abs(vv / v - 1)
        if ee > worst[0]:
            worst = (ee, t, p)
    rep['vol_err'] = worst
    rep['vol_failed'] = failed
    # enthalpy: the family's vaporisation enthalpy of a pure fluid (Clapeyron) and its vapour
    # enthalpy differences against the reference equation
    if fd.blend != 7:
        worst = (0.0, 0.0)
        for t, pb, rl, rv in zip(TR, Pb, rhoL, rhoV):
            if t < rep.get('vap_lo', rep['psat_lo']) or t > 0.95 * fd.Tc:
                continue
            hr = (e.h_res(rv * LBFT3, r_to_k(t)) - e.h_res(rl * LBFT3, r_to_k(t))) / BTU_LB
            ps = m.psat(t)
            vg, _ = m.family_volume(ps * (1 - 1e-9), t)
            hm = m.hfg(ps, 1.0 / m.rho_liq(t), vg, t)
            if abs(hm / hr - 1) > worst[0]:
                worst = (abs(hm / hr - 1), t)
        rep['hfg_pure'] = worst
    ia = int(np.argmin(np.abs(TR - 0.7 * fd.Tc)))
    Ta, va = TR[ia], 1.0 / rhoV[ia]
    ha_ref = e.h_res(LBFT3 / va, r_to_k(Ta))
    ha = m.enthalpy(Ta, va, m.pressure(va, Ta))
    cp0 = lambda tk: (e.cv0_over_R(tk) + 1.0) * e.R
    worst = (0.0, 0.0, 0.0)
    for v, t, nr in zip(vc_[::3], Tc_[::3], near[::3]):
        if nr:
            continue
        tk = r_to_k(t)
        n = 40
        xs = np.linspace(r_to_k(Ta), tk, n + 1)
        ig = np.trapz([cp0(x) for x in xs], xs) if abs(tk - r_to_k(Ta)) > 1e-9 else 0.0
        dh_ref = (ig + e.h_res(LBFT3 / v, tk) - ha_ref) / BTU_LB
        dh = m.enthalpy(t, v, m.pressure(v, t)) - ha
        if abs(dh - dh_ref) > worst[0]:
            worst = (abs(dh - dh_ref), t, v)
    rep['dh_err'] = worst
    rep['dh_anchor'] = Ta
    if fd.blend == 7:
        hT, hv = rep['hfg_ref']
        hm = [m.hfg(0, 0, 0, t) for t in hT]
        rep['hfg_err'] = relerr_max(hm, hv, hT)
        j = int(np.argmin(np.abs(hT - T_REF)))
        rep['hfg_mid'] = ('at %.1f R the correlation gives %.3f Btu/lbm, the reference %.3f Btu/lbm'
                          % (hT[j], hm[j], hv[j]))
    # reference state: saturated liquid h = 0, s = 0 at -40 F, else at the normal boiling point
    if fd.Tc > T_REF + 20 and (fd.Ttriple < T_REF):
        Tref = T_REF
        rep['refstate'] = 'saturated liquid h = 0 Btu/lbm, s = 0 Btu/lbm-R at -40 F (419.67 R)'
    else:
        Tref = brentq(lambda t: m.psat(t) - P_NBP, 0.3 * fd.Tc, 0.999 * fd.Tc)
        rep['refstate'] = ('saturated liquid h = 0 Btu/lbm, s = 0 Btu/lbm-R at the normal boiling point '
                           '(%.2f R, 14.696 psia)' % Tref)
    rep['Tref'] = Tref
    hf, sf = m.sat_liquid_hs(Tref)
    rec['X'] = float(fmt(-hf))
    rec['Y'] = float(fmt(-sf))
    m = MHModel(rec, code)
    hf, sf = m.sat_liquid_hs(Tref)
    rep['refcheck'] = (hf, sf)
    # published rows are kept whatever their agreement (it is reported); the fitted parts must
    # reach 1 %
    rep['ok'] = (rep['pvt_err'][0] <= 0.01
                 and ('VapA' in fixed or rep['psat_err'][0] <= 0.01)
                 and (fd.blend != 7 or 'DewA' in fixed or rep['pdew_err'][0] <= 0.01))
    rep['fd'] = fd
    rep['sat'] = (TR, Pb, Pd, rhoL)
    rep['rhoV'] = rhoV
    return rec, rep


# ---------------------------------------------------------------- output
GENERAL_HEADER = """\
# Coefficient records of the "_mh" real-fluid family fitted to reference equations of state.
# Made by tools/fit-mh.py; re-run with
#     /usr/bin/python3 tools/fit-mh.py            (all fluids)
#     /usr/bin/python3 tools/fit-mh.py --only R22 (one fluid; the other blocks are kept)
# Source of the reference equations: the fluid files of shared/data/fluids/ (CoolProp's JSON fluid
# library, MIT licence); each fluid's equation is named below by the bibliographic key of its file.
# Units of the family: T in R, P in psia, v in ft^3/lbm, density in lbm/ft^3, h in Btu/lbm, s in Btu/lbm-R.
#
# Format: a block starts with "[code N NAME]" (N the fluid code 1..26); each following line is
# "INDEX VALUE" (INDEX the field 0..65 of the equation-of-state part of the record, VALUE with 10
# significant digits), optionally followed by "# FieldName".  Fields not listed are 0.  Transport
# fields (66..97) are not in this file.
#
# Method (every fluid):
#  - Tc, Pc, vc, Ttriple, k, alpha and BlendFlag are the family's code-table values.
#  - Martin-Hou constants: P = RT/(v-b) + sum (A_i + B_i T + C_i exp(-k T/Tc))/(v-b)^i (i = 2..5)
#    [+ (A6 + B6 T) exp(-alpha v) when alpha is not 0; cPrime = C6 = 0].  With b fixed the pressure is
#    linear in the constants, and the fit is a pair of linear programmes on the relative pressure
#    error against the reference equation: first the largest error on the vapour grid is made as
#    small as it goes (26 subcritical isotherms from the triple point, saturated vapour down to
#    0.5 % of its density; 14 supercritical isotherms up to 1.6 Tc or the reference equation's upper
#    limit, densities up to the reference critical density); then, with the vapour error held
#    within 1.5 times that minimum (at least 0.5 %, at most 0.8 %), the largest of two scaled
#    errors: the pressure error on the dense supercritical fluid (1.15 to 2 times the critical
#    density, 1.05 Tc to 1.6 Tc; the volume iteration reaches it for pressures above Pc), 10 %
#    counting as 1, and the residual-enthalpy error h(T, v) - h_ideal(T) on the vapour grid (linear
#    in the constants too, since cPrime = 0), 1 % of the enthalpy of vaporisation at 0.7 Tc
#    counting as 1.  Both keep P(vc, Tc) = Pc, dP/dv = 0 and
#    d2P/dv2 = 0 at the table's critical point exactly, d3P/dv3 <= 0 there, and dP/dv < 0 on the
#    vapour states, on the critical isotherm away from vc and on the supercritical isotherms
#    (0.4 vc to 5 vc), so that every isotherm the volume iteration walks has one vapour root.
#    b >= 0 comes from a grid and golden-section search.  States with |T/Tc - 1| < 3 % and a
#    density above 70 % of the reference critical density ("near-critical") are left out of the
#    fit: there the table's critical point, which the equation must pass through, and the
#    reference equation's own critical point differ by up to the amount shown per fluid as
#    "table critical point vs reference".
#  - Vapour pressure (bubble line for blends) and dew line: minimax fit of ln P in the form of the
#    code (log10 form for codes 1..8, ln form otherwise; the log10 form's VapF chosen from a few
#    values above Tc) to the reference saturation pressure (phase equilibrium of the reference
#    equation; for the pseudo-pure blends the bubble- and dew-line equations of their reference
#    files), with (Tc, Pc) of the table as one more point.  Where the form cannot follow the curve to
#    the triple point within 1 %, the fitted range starts higher (stated per fluid).
#  - Saturated-liquid density: least squares with LiqA = 1/vc, on the reference liquid density
#    (at the bubble point for blends).
#  - Ideal-gas Cv: least squares on the relative error against the reference ideal-gas part.
#  - Blend vaporisation correlation (BlendFlag 7): least squares in l = (1 - T/Tc)^(1/3), HfgShift 0,
#    on h(dew vapour) - h(bubble liquid) at the same T of the reference equation.
#  - X, Y: the family's saturated liquid (h of the vapour at the saturation pressure minus the
#    enthalpy of vaporisation) has h = 0 Btu/lbm and s = 0 Btu/lbm-R at -40 F (419.67 R), which is what
#    the published R11 record gives; fluids whose critical temperature is below -20 F take that
#    reference at their normal boiling point (14.696 psia).
#  - Published rows (R134a's vapour pressure; R407C's bubble, dew and vaporisation rows) are kept as
#    printed whatever their agreement with the reference, which is stated per fluid.  R507A, treated
#    as a pure fluid, takes its bubble line as its vapour pressure.
# Validation (with the values as written here): relative error of the family's pressure at the
# reference (T, v) on a finer grid than the fit's (41 subcritical and 21 supercritical isotherms,
# 14 densities each), of the saturation pressure on 70 temperatures, of the liquid density and of
# Cv; "volume iteration" is the family's Newton iteration for v from the reference (T, P) on the
# superheated states (pressure errors are amplified near the critical point, where dP/dv is small).
# A fluid is kept when its fitted pressures and saturation pressures agree within 1 %.
# tests/properties/test_mh_fitted_data.cpp checks this file against the reference tables
# tests/data/mh-reference/<NAME>.csv that the tool writes with it.
#
# Codes without a record here: R500 (7), R502 (8), R508B (25), R423A (26): no reference equation of
# state is available to fit to.  R11 (code 1) is printed in full with the family's description.
"""


def describe(rep):
    fd = rep['fd']
    L = []
    L.append('%s (code %d): reference equation "%s" (shared/data/fluids/%s.json%s)'
             % (fd.name, fd.code, rep['key'], fd.file, ', pseudo-pure' if fd.eos.pseudo_pure else ''))
    kind = 'log10' if fd.code <= 8 else 'ln'
    tag = 'published row, kept' if 'VapA' in FIXED.get(fd.code, {}) else 'fitted'
    e, t = rep['psat_err']
    L.append('  saturation pressure (%s form, %s): largest error %.2f %% (at %.1f R) over %.1f to %.1f R'
             % (kind, tag, 100 * e, t, rep['psat_lo'], rep['sat_range'][1]))
    if rep['psat_full'][0] > rep['psat_err'][0] + 1e-12:
        L.append('    below %.1f R the error grows to %.1f %% at %.1f R (the form does not follow the curve there)'
                 % (rep['psat_lo'], 100 * rep['psat_full'][0], rep['psat_full'][1]))
    if 'pdew_err' in rep:
        tag = 'published row, kept' if 'DewA' in FIXED.get(fd.code, {}) else 'fitted'
        e, t = rep['pdew_err']
        L.append('  dew-line pressure (ln form, %s): largest error %.2f %% (at %.1f R) over %.1f to %.1f R'
                 % (tag, 100 * e, t, rep['pdew_lo'], rep['sat_range'][1]))
        if rep['pdew_full'][0] > rep['pdew_err'][0] + 1e-12:
            L.append('    below %.1f R the error grows to %.1f %% at %.1f R'
                     % (rep['pdew_lo'], 100 * rep['pdew_full'][0], rep['pdew_full'][1]))
    e, t, v, n = rep['pvt_err']
    L.append('  pressure, vapour and supercritical gas: largest error %.2f %% (T %.1f R, v %.5g ft^3/lbm) on %d states'
             % (100 * e, t, v, n))
    e, t, v, n = rep['pvt_near']
    L.append('  pressure, near-critical states: largest error %.2f %% (T %.1f R, v %.5g ft^3/lbm) on %d states;'
             ' table critical point vs reference: P_ref(vc, Tc)/Pc - 1 = %+.2f %%'
             % (100 * e, t, v, n, 100 * rep['crit_ref']))
    e, t, v, n = rep['dense_err']
    L.append('  pressure, dense supercritical fluid (%.2f to %.1f times the critical density, T from 1.05 Tc):'
             ' largest error %.1f %% (T %.1f R, v %.5g ft^3/lbm) on %d states'
             % (DENSE_FRACS[0], DENSE_FRACS[-1], 100 * e, t, v, n))
    L.append('  supercritical isotherms (Tc to 1.6 Tc, v from 0.4 vc to 3 vc) with a rising dP/dv on a 25 x 60 grid: %d points'
             % rep['rising'])
    e, t, p = rep['vol_err']
    L.append('  volume iteration: largest error %.2f %% (T %.1f R, P %.5g psia), %d states without convergence'
             % (100 * e, t, p, rep['vol_failed']))
    L.append('  b = %.6g ft^3/lbm; isotherms without a rising stretch on the checked states: %s'
             % (rep['b'], 'yes' if rep['pvt_nonmonotonic'] == 0 else 'NO (%d states)' % rep['pvt_nonmonotonic']))
    if 'hfg_pure' in rep:
        e, t = rep['hfg_pure']
        L.append('  enthalpy of vaporisation (Clapeyron, fitted equations; up to 0.95 Tc): largest error %.2f %% (at %.1f R)'
                 % (100 * e, t))
    e, t, v = rep['dh_err']
    L.append('  vapour enthalpy change from the saturated vapour at %.1f R: largest error %.2f Btu/lbm (T %.1f R, v %.5g)'
             % (rep['dh_anchor'], e, t, v))
    e, t = rep['rhol_err']
    L.append('  saturated-liquid density: largest error %.2f %% (at %.1f R)' % (100 * e, t))
    e, t = rep['cv_err']
    L.append('  ideal-gas Cv: largest error %.2f %% (at %.1f R) over %.1f to %.1f R'
             % (100 * e, t, rep['cv_range'][0], rep['cv_range'][1]))
    if 'hfg_err' in rep:
        tag = 'published row, kept' if 'HfgA' in FIXED.get(fd.code, {}) else 'fitted'
        e, t = rep['hfg_err']
        L.append('  blend enthalpy of vaporisation (%s): largest error %.1f %% (at %.1f R), %s'
                 % (tag, 100 * e, t, rep['hfg_mid']))
    if 'table_hs' in rep:
        L.append('  h and s of the reference table\'s gas states (from the same reference state): largest'
                 ' difference %.2f Btu/lbm and %.4f Btu/lbm-R' % rep['table_hs'])
    L.append('  reference state: ' + rep['refstate'])
    for n in rep['notes']:
        L.append('  note: ' + n)
    return ['# ' + x for x in L]


def block_lines(code, rec):
    out = ['[code %d %s]' % (code, CODES[code][0])]
    for i, f in enumerate(FIELDS):
        if f and rec.get(f, 0.0) != 0.0:
            out.append('%d %s  # %s' % (i, fmt(rec[f]), f))
    return out


def read_chunks(path):
    chunks = {}
    if not os.path.exists(path):
        return chunks
    cur = None
    with open(path) as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('# ---- code '):
                cur = int(line.split()[3])
                chunks[cur] = []
            if cur is not None:
                chunks[cur].append(line)
    return chunks


def write_data(path, chunks):
    with open(path, 'w') as f:
        f.write(GENERAL_HEADER)
        for code in sorted(chunks):
            f.write('\n')
            body = chunks[code]
            while body and body[-1] == '':
                body = body[:-1]
            f.write('\n'.join(body) + '\n')


def make_table(rec, rep):
    """Lines of the reference table; also stores the record's agreement with its h and s rows."""
    fd = rep['fd']
    e = fd.eos
    m = MHModel(rec, fd.code)
    TR, Pb, Pd, rhoL = rep['sat']
    lo = max(rep['psat_lo'], rep.get('pdew_lo', 0.0))
    idx = [i for i in range(len(TR)) if TR[i] >= lo - 1e-9]
    pick = [idx[int(round(j))] for j in np.linspace(0, len(idx) - 1, 12)]
    lines = []
    lines.append('# Reference values for the "_mh" fluid %s (code %d), computed by tools/fit-mh.py from the'
                 % (fd.name, fd.code))
    lines.append('# reference equation of state "%s" (shared/data/fluids/%s.json, CoolProp fluid library).'
                 % (rep['key'], fd.file))
    lines.append('# Units: T in R, P in psia, v in ft^3/lbm, density in lbm/ft^3, h in Btu/lbm, s in Btu/lbm-R.')
    lines.append('# Blocks, each started by its column line: saturation pressure (bubble line of a blend),')
    if fd.blend == 7:
        lines.append('# dew-line pressure,')
    lines.append('# saturated-liquid density, vapour and supercritical states (T, v, P), and the same states')
    lines.append('# with h and s counted from the saturated (bubble) liquid at %.2f R, the reference state of'
                 % rep['Tref'])
    lines.append('# the fitted record (h = 0, s = 0 there).')
    lines.append('# The fitted record of data/mh-fitted.txt agrees with these values as its header states for')
    lines.append('# the fluid (saturation rows are taken where that agreement is stated).')
    lines.append('T_R,Psat_psia')
    for i in pick:
        lines.append('%.6f,%.8g' % (TR[i], Pb[i]))
    if fd.blend == 7:
        lines.append('T_R,Pdew_psia')
        for i in pick:
            lines.append('%.6f,%.8g' % (TR[i], Pd[i]))
    lines.append('T_R,rhof_lbmft3')
    for i in pick:
        lines.append('%.6f,%.8g' % (TR[i], rhoL[i]))
    lines.append('T_R,v_ft3lbm,P_psia')
    # a few superheated states at fractions of the saturated-vapour density, and supercritical ones
    TcK = min(fd.TcRefK, r_to_k(fd.Tc))
    states = []
    for f_T in (0.6, 0.75, 0.9):
        TK = max(f_T * TcK, r_to_k(lo) + 1.0)
        guess = (np.interp(k_to_r(TK), TR, rhoL) * LBFT3, np.interp(k_to_r(TK), TR, rep['rhoV']) * LBFT3)
        st = fd.sat_state(TK, guess)
        for f_rho in (1.0, 0.5, 0.1):
            states.append((TK, st[3] * f_rho))
    for f_T in (1.1, 1.3, 1.5):
        TK = min(f_T * max(fd.TcRefK, r_to_k(fd.Tc)), e.Tmax)
        for f_rho in (0.6, 0.3, 0.05):
            states.append((TK, fd.rhocRef * f_rho))
    for TK, rho in states:
        lines.append('%.6f,%.8g,%.8g' % (k_to_r(TK), LBFT3 / rho, e.pressure(rho, TK) / PSI))
    # h and s from the reference state: the saturated (bubble) liquid at Tref
    T0 = r_to_k(rep['Tref'])
    st0 = fd.sat_state(T0, (np.interp(rep['Tref'], TR, rhoL) * LBFT3,
                            np.interp(rep['Tref'], TR, rep['rhoV']) * LBFT3))
    lines.append('T_R,v_ft3lbm,h_Btulbm,s_BtulbmR')
    worst_h = worst_s = 0.0
    for TK, rho in states:
        dh, ds = e.h_s_from(TK, rho, T0, st0[2])
        h, s_ = dh / BTU_LB, ds / BTU_LBR
        T, v = k_to_r(TK), LBFT3 / rho
        lines.append('%.6f,%.8g,%.8g,%.8g' % (T, v, h, s_))
        worst_h = max(worst_h, abs(m.enthalpy(T, v, m.pressure(v, T)) - h))
        worst_s = max(worst_s, abs(m.entropy(v, T) - s_))
    rep['table_hs'] = (worst_h, worst_s)
    return lines


def write_table(path, lines):
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap.add_argument('--only', default='', help='comma-separated names of the code table')
    ap.add_argument('--data', default=os.path.join(os.path.dirname(root), 'shared', 'data', 'fluids'),
                    help='folder of the reference fluid files')
    ap.add_argument('--out', default=os.path.join(root, 'data', 'mh-fitted.txt'))
    ap.add_argument('--tables', default=os.path.join(root, 'tests', 'data', 'mh-reference'))
    a = ap.parse_args()
    if not os.path.isdir(a.data) and os.path.isdir('/work/shared/data/fluids'):
        a.data = '/work/shared/data/fluids'
    names = {CODES[c][0].lower(): c for c in CODES}
    if a.only:
        try:
            codes = [names[n.strip().lower()] for n in a.only.split(',')]
        except KeyError as ex:
            sys.exit('unknown fluid %s; known: %s' % (ex, ', '.join(CODES[c][0] for c in CODES)))
    else:
        codes = sorted(CODES)
    os.makedirs(a.tables, exist_ok=True)
    chunks = read_chunks(a.out)
    for code in codes:
        name = CODES[code][0]
        if not os.path.exists(os.path.join(a.data, CODES[code][1] + '.json')):
            chunks[code] = ['# ---- code %d %s' % (code, name),
                            '# %s: left out, no reference file %s.json' % (name, CODES[code][1])]
            continue
        rec, rep = fit_fluid(code, a.data, lambda s: print(s, file=sys.stderr))
        rep['b'] = rec['b']
        table = make_table(rec, rep) if rep['ok'] else None
        body = ['# ---- code %d %s' % (code, name)] + describe(rep)
        if rep['ok']:
            body += block_lines(code, rec)
            write_table(os.path.join(a.tables, name + '.csv'), table)
            print('%s: written' % name, file=sys.stderr)
        else:
            body.append('# %s: left out, the fit does not reach 1 %% (see above)' % name)
            print('%s: LEFT OUT' % name, file=sys.stderr)
        chunks[code] = body
    write_data(a.out, chunks)


if __name__ == '__main__':
    main()
